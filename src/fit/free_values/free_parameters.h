#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/deck_values.h"
#include "fit/job/fit_spec.h"
#include "results/tracer.h"
#include "state/deck_quantities.h"

namespace swctt {

struct MeasuredData;
struct ResponseAdjustment;

/// What a free parameter sets in the deck's layer records.
enum class ParameterKind {
  kSor,           ///< residual oil saturation SOR
  kRatek,         ///< reaction rate RATEK, 1/day
  kXlmix,         ///< mixing length XLMIX, ft
  kFlow,          ///< a layer's flow fraction: FFLOW, with FPROD in the base deck's proportion
  kDispersivity,  ///< the field model's dispersivity, ft (the schedule's, not the deck's)
  kDrift,         ///< the field model's drift in the shut-in, ft/day (the schedule's)
  // Values of the misfit alone (response_values.h); the deck is not changed.
  kBackground,  ///< BG_A, BG_B, BG_C: a background added to a tracer's model
  kDilution,    ///< DILUTION: one factor on every tracer's model
  kScale,       ///< SCALE_A, SCALE_B, SCALE_C: a tracer's model in another unit
};

/// One value the fit may change.
struct FreeParameter {
  std::string name;  ///< as on the command line: "SOR", "SOR2", "RATEK", "FLOW1", ...
  ParameterKind kind = ParameterKind::kSor;
  int layer = 0;     ///< position of the layer in the data set, from 1; 0: all layers
  double start = 0;  ///< the base deck's value
  double lower = 0;  ///< bounds; infinite where open
  double upper = 0;
  Tracer tracer = Tracer::kA;  ///< the tracer of a background or a scale
};

/// The free parameters of a fit and how they change the base deck.
///
/// Names: SOR, RATEK, XLMIX set one value for every layer (starting from the
/// first layer's); SORn, RATEKn, XLMIXn set the n-th layer's own value; FLOW
/// (decks of several layers) frees the flow fractions of every layer but the
/// last, FLOWn one of them. The last layer takes what the others leave of the
/// base deck's total FFLOW, so the shares still add up as they did; each
/// layer's FPROD keeps its base proportion to its FFLOW.
///
/// DISPERSIVITY and DISPERSIVITYn, for values run by the field model, set
/// the schedule's dispersivity of every layer or of one.
///
/// Default bounds: 0 <= SOR <= 0.99; RATEK >= 0; XLMIX >= 0.01 ft; a flow
/// fraction between 0.1 % and 100 % of the total; DISPERSIVITY >= 0.001 ft.
///
/// BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C are values of the
/// misfit alone (response_values.h): apply() leaves them out and
/// adjustment() gives them.
class ParameterSet {
 public:
  /// The values named (in any case) against the base deck. Throws
  /// swctt::Error (status 2) for no name, an unknown name, a layer the deck
  /// does not have, a name given twice, or one value freed both for all
  /// layers and for one.
  ParameterSet(const std::vector<std::string>& names, const DeckValues& base);

  /// Sets the bounds given (an open side keeps its default). Throws
  /// swctt::Error (status 2) for a name that is not free, LO >= HI, or a
  /// bound outside the value's physical range or beyond the range of a real.
  void set_bounds(const std::vector<BoundSpec>& bounds);

  const std::vector<FreeParameter>& parameters() const { return parameters_; }
  std::size_t size() const { return parameters_.size(); }

  /// The index of the parameter named `name`, or -1.
  int find(const std::string& name) const;

  /// The start values, pulled inside the bounds.
  std::vector<double> start() const;

  /// The base deck with the values `x` (one per parameter, rounded to
  /// reals) written in. Throws swctt::Error when the flow fractions leave
  /// nothing for the last layer.
  DeckValues apply(const double* x) const;

  /// For a first, coarser fit: when every layer's own value of a kind is
  /// free (SOR1 .. SORn), the same set with those tied into one value for
  /// all layers (SOR), bounded by the tightest of their bounds and starting
  /// from their mean start; none when nothing is tied. Values whose bounds
  /// do not overlap are not tied. Fitting the shared
  /// value first lands the per-layer fit in the right valley: started far
  /// off, it may otherwise settle where two alike layers have swapped values.
  std::optional<ParameterSet> tied() const;

  /// The start of this set's fit from the fitted values `x` of tied(): a
  /// tied layer value takes its shared value, every other value its own.
  std::vector<double> start_from_tied(const ParameterSet& coarse,
                                      const std::vector<double>& x) const;

  /// Per layer, the names of the values set by the fit (for deck remarks).
  std::vector<std::string> layer_remarks() const;

  /// The base deck's FFLOW summed over the layers: what the flow fractions share.
  double total_flow() const { return total_flow_; }
  /// The deck the values are written into.
  const DeckValues& base() const { return base_; }

  /// The misfit's own values at `x`: the held ones, then the free ones.
  ResponseAdjustment adjustment(const double* x) const;

  /// Closes each free background's default upper bound at its tracer's peak
  /// measured value (none when all its values are 0). Throws swctt::Error
  /// for a background of a tracer that has no measured values.
  void bound_backgrounds(const MeasuredData& data);

  /// The same set with the starts `x` (one per value).
  ParameterSet started_at(const std::vector<double>& x) const;

  /// For a stage that fits some values alone: the values at `keep`
  /// (indices into parameters()) free, the others held at their values in
  /// `x`.
  ParameterSet subset(const std::vector<std::size_t>& keep, const std::vector<double>& x) const;

  /// The same values, starts and bounds over another base deck: one with
  /// measured inputs drawn anew.
  ParameterSet with_base(const DeckValues& base) const;

 private:
  DeckValues base_;
  std::vector<FreeParameter> parameters_;
  /// Values written in as they stand, for a stage of a subset.
  std::vector<std::pair<FreeParameter, double>> held_;
  double total_flow_ = 0;  ///< the base deck's FFLOW summed over the layers
};

/// Writes `value` into `deck` where parameter `p` goes; `base` is the deck
/// the fit started from (for a flow fraction, FPROD keeps its proportion).
void set_value(const FreeParameter& p, float value, const DeckValues& base, DeckValues& deck);

/// Gives the last layer what the others leave of the base deck's total
/// FFLOW (and FPROD in its base proportion); throws swctt::Error when nothing
/// is left.
void balance_last_flow(const DeckValues& base, DeckValues& deck);

/// The values a kind of parameter can take in the model: those of the deck
/// value it sets (SOR in [0, 1), RATEK >= 0, XLMIX > 0, a flow fraction
/// FFLOW in [0, 1]). Bounds and scans outside it are refused.
const ValueRange& physical_range(ParameterKind kind);

/// "SOR must be in [0, 1)", "XLMIX must be > 0": why a value of the
/// parameter `name` is refused.
std::string range_text(const std::string& name, const ValueRange& range);

/// Parses one parameter name (as in ParameterSet) against a deck of
/// `layers` layers; throws swctt::Error (status 2) when it is not one.
FreeParameter parse_parameter_name(const std::string& name, int layers);

}  // namespace swctt
