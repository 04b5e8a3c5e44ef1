#include "state/inputs.h"

namespace swctt {

DataSetInputs data_set_inputs(const RunState& s) {
  return DataSetInputs{s.RW,    s.QITOT, s.QPTOT, s.DT,   s.TINJ,   s.TFLOW,
                       s.TSOAK, s.TPROD, s.PARTK, s.CINJ, s.NPRINT, s.MORE};
}

LayerInputs layer_inputs(const RunState& s) {
  return LayerInputs{s.LAYER, s.H, s.POR, s.XLMIX, s.SOR, s.RATEK, s.FFLOW, s.FPROD, s.LAST};
}

void set_data_set_inputs(RunState& s, const DataSetInputs& d) {
  s.RW = d.RW;
  s.QITOT = d.QITOT;
  s.QPTOT = d.QPTOT;
  s.DT = d.DT;
  s.TINJ = d.TINJ;
  s.TFLOW = d.TFLOW;
  s.TSOAK = d.TSOAK;
  s.TPROD = d.TPROD;
  s.PARTK = d.PARTK;
  s.CINJ = d.CINJ;
  s.NPRINT = d.NPRINT;
  s.MORE = d.MORE;
}

void set_layer_inputs(RunState& s, const LayerInputs& l) {
  s.LAYER = l.LAYER;
  s.H = l.H;
  s.POR = l.POR;
  s.XLMIX = l.XLMIX;
  s.SOR = l.SOR;
  s.RATEK = l.RATEK;
  s.FFLOW = l.FFLOW;
  s.FPROD = l.FPROD;
  s.LAST = l.LAST;
}

}  // namespace swctt
