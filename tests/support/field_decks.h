#pragma once

#include "fit/free_values/deck_values.h"

namespace swctt::test {

/// A deck of one layer for the field model's tests: 10 ft thick, porosity
/// 0.25, a well of 0.25 ft, CINJ 100, DT 0.01 days.
inline DeckValues one_layer(float PARTK, float SOR, float RATEK) {
  DeckValues d;
  d.data_set.RW = 0.25f;
  d.data_set.PARTK = PARTK;
  d.data_set.CINJ = 100;
  d.data_set.DT = 0.01f;
  LayerInputs l;
  l.LAYER = 1;
  l.H = 10;
  l.POR = 0.25f;
  l.XLMIX = 0.5f;
  l.SOR = SOR;
  l.RATEK = RATEK;
  l.FFLOW = 1;
  l.FPROD = 1;
  l.LAST = 1;
  d.layers.push_back(l);
  return d;
}

}  // namespace swctt::test
