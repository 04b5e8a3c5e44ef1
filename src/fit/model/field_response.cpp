/*
 * Narrows the double-precision results of a field run into the single-precision data set result
 * that the fit reads. The layers are copied first, then the response steps, whose moments of the
 * tracer read as A are summed on the way. A cover tracer's run, or one without a BETA, ends there
 * with the cause; otherwise the field run's own moments and BETAs are filled in.
 */
#include "fit/model/field_response.h"

namespace swctt {

DataSetResult field_data_set_result(const FieldResult& field, const DeckValues& deck, bool cover) {
  DataSetResult r;
  r.number = 1;
  r.inputs = deck.data_set;
  r.summed = true;
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    LayerResult layer;
    layer.inputs = deck.layers[i];
    // The cover tracer does not partition.
    layer.BETA = cover ? 0.0f : static_cast<float>(field.layers[i].BETA);
    layer.end = ProductionEnd::kTime;
    r.layers.push_back(layer);
  }
  double SUMA = 0, SUMQA = 0;
  for (const FieldStep& s : field.response) {
    ResponseStep step;
    step.step = s.step;
    step.QCUM = static_cast<float>(s.QCUM);
    step.QSTEP = static_cast<float>(s.QSTEP);
    step.CAQ = static_cast<float>(cover ? s.CCQ : s.CAQ);
    step.CBQ = cover ? 0.0f : static_cast<float>(s.CBQ);
    // The means are dereferenced only for a step that produced volume; otherwise they stay unset,
    // and ModelCurve leaves the step out.
    if (s.QSTEP > 0) {
      step.CAAVE = static_cast<float>(cover ? *s.CCAVE : *s.CAAVE);
      step.CBAVE = cover ? 0.0f : static_cast<float>(*s.CBAVE);
    }
    // Summed in double from the unrounded amounts, and used only by the early return below.
    SUMA += cover ? s.CCQ : s.CAQ;
    SUMQA += (cover ? s.CCQ : s.CAQ) * s.QCUM;
    r.response.push_back(step);
  }
  if (cover || !field.calculated_beta) {
    r.SUMA = static_cast<float>(SUMA);
    r.SUMQA = static_cast<float>(SUMQA);
    r.beta_cause = cover ? "the cover tracer produces no B" : "the response holds no A or no B";
    return r;
  }
  r.complete = true;
  r.SUMA = static_cast<float>(field.SUMA);
  r.SUMQA = static_cast<float>(field.SUMQA);
  r.SUMB = static_cast<float>(field.SUMB);
  r.SUMQB = static_cast<float>(field.SUMQB);
  r.calculated_beta = static_cast<float>(*field.calculated_beta);
  // QBARA and QBARB are dereferenced unchecked, so they must be set whenever continued_beta is.
  if (field.continued_beta) {
    r.continued_beta = static_cast<float>(*field.continued_beta);
    r.QBARA = static_cast<float>(*field.QBARA);
    r.QBARB = static_cast<float>(*field.QBARB);
  }
  return r;
}

}  // namespace swctt
