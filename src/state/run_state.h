#pragma once

#include <array>
#include <cstdint>

namespace swctt {

/// Number of radial mixing cells in a layer.
inline constexpr std::int32_t kCells = 250;
/// Number of entries of a step table; also the bound of the storage check.
inline constexpr std::int32_t kSteps = 1000;

/// Cubic feet per barrel, used as written for every volume conversion ...
inline constexpr float kFt3PerBbl = 5.614583f;
/// ... except the mean produced concentrations, which use this one.
inline constexpr float kFt3PerBblAverages = 5.615f;
/// 2 pi, used as written (not to full precision).
inline constexpr float kTwoPi = 6.283185f;
/// Concentration floor: a new level below it is set to 0.
inline constexpr float kEps = 1.0e-7f;
/// Production ends when the tracer in place falls below this.
inline constexpr float kEpsMb = 1.0e-4f;
/// Length of the deck-name field.
inline constexpr std::int32_t kFileNameLength = 20;

/// A cell array: index I holds cell I for I = 1..250. Index 0 is unused and
/// index 251 is a spare that always holds zero: production reads it as the
/// outer neighbour of cell 250 when injection left the front there.
using CellArray = std::array<float, kCells + 2>;

/// A step table: index K holds production step K for K = 1..1000. Index 0 is
/// a spare that holds zero.
using StepTable = std::array<float, kSteps + 1>;

/// The whole state of a run: every named quantity of the simulator, plain
/// data only. Value-initialise it (`RunState s{};`) for "program start": all
/// zero. Units: ft, bbl, days, bbl/day; concentrations in the unit of CINJ;
/// amounts are concentration x ft3.
///
/// Loop indices and the work values of the table build are locals of the
/// operations that use them; they carry nothing from one operation to the
/// next.
struct RunState {
  // --- Start-up -------------------------------------------------------------
  std::array<char, kFileNameLength> FNAME;  ///< reply to the prompt, blank-filled
  std::int32_t IOS;                         ///< deck open status: 0 = opened

  // --- Data-set parameters (deck records 1 to 4) -----------------------------
  float RW;             ///< well radius, ft
  float QITOT;          ///< injection rate of the well, bbl/day
  float QPTOT;          ///< production rate of the well, bbl/day
  float DT;             ///< time step of every phase, days
  float TINJ;           ///< duration of the tracer slug, days
  float TFLOW;          ///< duration of the whole injection, days
  float TSOAK;          ///< duration of the shut-in, days
  float TPROD;          ///< duration of production, days
  float PARTK;          ///< partition coefficient of A, oil/water
  float CINJ;           ///< concentration of A in the slug
  std::int32_t NPRINT;  ///< print interval of the progress lines, steps
  std::int32_t MORE;    ///< >= 1: another data set follows

  // --- Layer parameters (layer records 1 and 2) -------------------------------
  std::int32_t LAYER;  ///< layer number; 1 marks a first layer
  float H;             ///< thickness, ft
  float POR;           ///< porosity, fraction
  float XLMIX;         ///< mixing length (cell width), ft
  float SOR;           ///< residual oil saturation, fraction
  float RATEK;         ///< rate constant of A -> B, 1/day
  float FFLOW;         ///< share of QITOT entering the layer
  float FPROD;         ///< share of QPTOT the layer delivers
  std::int32_t LAST;   ///< 1: last layer of the data set

  // --- Derived layer quantities -----------------------------------------------
  float VCELL;  ///< 2pi XLMIX^2 H POR (1-SOR), ft3; VCELL/RI(I) = water volume of cell I
  float QINJ;   ///< injection rate of the layer, bbl/day
  float QPROD;  ///< production rate of the layer, bbl/day
  float FLUX;   ///< rate x 5.614583 / (2pi H POR (1-SOR)), ft2/day
  float DTAU;   ///< scaled time step DT FLUX / XLMIX^2
  float ALPHA;  ///< reaction number RATEK XLMIX^2 / FLUX
  float BETA;   ///< oil-water ratio of A; after the last layer the calculated, then continued beta
  float RINV;   ///< radius of investigation, ft
  float TWOB;   ///< 2 (1 + BETA) / DTAU
  float BETA1;  ///< 1 + BETA, weight of A in the tracer in place
  float ADT;    ///< ALPHA x DTAU (= RATEK x DT)
  float RWL;    ///< RW / XLMIX
  float DECAY;  ///< soak factor of A per step
  std::int32_t NINJ;   ///< injection steps
  std::int32_t NSOAK;  ///< soak steps
  std::int32_t NPROD;  ///< production steps
  float DVOL;          ///< volume produced by the layer per step, bbl
  float DV2;           ///< half of DVOL, ft3
  float EPS;           ///< concentration floor, 1.0E-7
  float EPSMB;         ///< depletion threshold, 1.0E-4

  // --- Cell arrays ----------------------------------------------------------
  CellArray CA;   ///< A at the old level
  CellArray CB;   ///< B at the old level
  CellArray CAN;  ///< A at the new level; CAN(1) is the inlet during injection
  CellArray CBN;  ///< B at the new level
  CellArray RI;   ///< radius factor XLMIX / mid radius of cell I
  CellArray PA;   ///< weight of upstream A (old + new) in new A
  CellArray QA;   ///< weight of own old A in new A
  CellArray RB;   ///< weight of upstream B (old + new) in new B
  CellArray SB;   ///< weight of own A (old + new) in new B: reaction source
  CellArray TB;   ///< weight of own old B in new B

  // --- Active window and counters -------------------------------------------
  std::int32_t ISTART;  ///< first cell of the active window
  std::int32_t INEXT;   ///< next ISTART (injection) or NFRONT - 1 (production)
  std::int32_t NFRONT;  ///< front cell; outer boundary cell during production
  std::int32_t IPR;     ///< steps since the last progress line
  std::int32_t NLAST;   ///< last production step recorded by the current layer; never reset
  std::int32_t NMAX;    ///< steps over which the data set's results run
  std::int32_t ICNT;    ///< steps since the last cumulative progress line

  // --- Results of a layer ---------------------------------------------------
  float TINJ_T;  ///< end time of an injection step, days
  float TIME;    ///< end time of a soak or production step, days
  float BBLS;    ///< volume injected or produced by the layer so far, bbl
  float MBIN;    ///< tracer in place over the cells of the step
  float CA2Q;    ///< A produced in the step
  float CB2Q;    ///< B produced in the step
  float CUMA;    ///< A produced by the layer so far
  float CUMB;    ///< B produced by the layer so far
  float MBTOT;   ///< material balance MBIN + CUMA + CUMB

  // --- Step tables ----------------------------------------------------------
  StepTable CAQ;    ///< A produced in step K, all layers
  StepTable CBQ;    ///< B produced in step K, all layers
  StepTable QSTEP;  ///< volume produced in step K, all layers, bbl
  StepTable QCUM;   ///< cumulative produced volume at the end of step K, bbl; never cleared

  // --- Results of a data set ------------------------------------------------
  float QC;     ///< running cumulative produced volume, bbl
  float SUMA;   ///< total A produced ("CA*DELQ")
  float SUMB;   ///< total B produced ("CB*DELQ")
  float SUMQA;  ///< first moment of A over the cumulative volume ("CA*Q*DELQ")
  float SUMQB;  ///< first moment of B ("CB*Q*DELQ")
  float CAAVE;  ///< mean concentration of A produced in a step
  float CBAVE;  ///< mean concentration of B produced in a step
  float RATIO;  ///< mean produced volume of A over that of B
  float C0;     ///< amount per bbl in step NMAX - 1 (tail fit)
  float C1;     ///< amount per bbl in step NMAX (tail fit)
  float XLAM;   ///< decay volume of the exponential tail, bbl
  float TAIL;   ///< amount in the exponential tail
  float QBARA;  ///< continued mean produced volume of A, bbl
  float QBARB;  ///< continued mean produced volume of B, bbl

  // --- Bookkeeping for messages ---------------------------------------------
  std::int32_t data_set_number;  ///< ordinal of the current data set in the deck, from 1
};

}  // namespace swctt
