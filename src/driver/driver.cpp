#include "driver/driver.h"

#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <optional>

#include "driver/data_set_steps.h"
#include "driver/layer_run.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

/// One piece of the deck in reading order, for the thread that writes the
/// report.
struct DeckItem {
  enum class Kind { kDataSet, kLayer, kRefused, kFailure };
  Kind kind = Kind::kFailure;
  DataSetInputs data_set;        ///< kDataSet
  LayerInputs layer;             ///< kLayer, kRefused
  std::future<LayerRun> queued;  ///< kLayer on the pool
  std::optional<LayerRun> done;  ///< kLayer run at once
  std::exception_ptr failure;    ///< kFailure: a reading failure, or what a hook threw
};

/// Reads the deck ahead of the report, one item at a time, and hands each
/// layer to the pool as soon as its records are read. What it reads into its
/// own run state are the deck's values alone, so reading ahead changes
/// nothing; a failure becomes an item of its own, met in its place.
class DeckCursor {
 public:
  /// `first_only`: end after the first data set, whatever its MORE.
  DeckCursor(DeckReader& deck, RunObserver& observer, const RunOptions& options, bool first_only)
      : deck_(deck),
        observer_(observer),
        options_(options),
        first_only_(first_only),
        reader_(std::make_unique<RunState>()) {}

  bool more() const { return next_ != Next::kEnd; }

  DeckItem next() {
    DeckItem item;
    try {
      if (next_ == Next::kDataSet) {
        read_data_set(item);
      } else {
        read_layer(item);
      }
    } catch (...) {
      item = DeckItem{};
      item.failure = std::current_exception();
      next_ = Next::kEnd;
    }
    return item;
  }

 private:
  enum class Next { kDataSet, kLayer, kEnd };

  void read_data_set(DeckItem& item) {
    RunState& r = *reader_;
    ++r.data_set_number;
    deck_.read_data_set(r);
    item.kind = DeckItem::Kind::kDataSet;
    item.data_set = data_set_inputs(r);
    next_ = Next::kLayer;
  }

  void read_layer(DeckItem& item) {
    RunState& r = *reader_;
    deck_.read_layer(r);
    item.layer = layer_inputs(r);
    if (storage_refused(r)) {
      // The data set's further layer records stay unread.
      item.kind = DeckItem::Kind::kRefused;
      end_data_set();
      return;
    }
    observer_.on_layer_read(r);
    item.kind = DeckItem::Kind::kLayer;
    LayerTask task{data_set_inputs(r), item.layer, r.data_set_number, options_.keep_steps,
                   options_.stop};
    if (options_.pool != nullptr && options_.pool->threads() > 1) {
      item.queued = options_.pool->submit([task] { return run_layer(task); });
    } else {
      item.done = run_layer(task);
    }
    if (r.LAST == 1) end_data_set();
  }

  void end_data_set() { next_ = reader_->MORE >= 1 && !first_only_ ? Next::kDataSet : Next::kEnd; }

  DeckReader& deck_;
  RunObserver& observer_;
  const RunOptions& options_;
  bool first_only_;
  std::unique_ptr<RunState> reader_;
  Next next_ = Next::kDataSet;
};

/// Items read ahead of the report: enough to keep every thread busy, few
/// enough that memory stays bounded whatever the deck's length.
std::size_t read_ahead(const RunOptions& options) {
  if (options.pool == nullptr || options.pool->threads() <= 1) return 1;
  return 4 * static_cast<std::size_t>(options.pool->threads());
}

void run_items(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
               const RunOptions& options, bool first_only) {
  DeckCursor cursor(deck, observer, options, first_only);
  const std::size_t most = read_ahead(options);
  std::deque<DeckItem> ahead;
  for (;;) {
    while (ahead.size() < most && cursor.more()) ahead.push_back(cursor.next());
    if (ahead.empty()) return;
    // A stop takes effect between the pieces of the deck: what is written
    // ends with whole records.
    check_stop(options.stop);
    DeckItem item = std::move(ahead.front());
    ahead.pop_front();
    switch (item.kind) {
      case DeckItem::Kind::kDataSet:
        begin_data_set(s, item.data_set, report, observer);
        break;
      case DeckItem::Kind::kRefused:
        set_layer_inputs(s, item.layer);
        refuse_data_set(s, report, observer);
        break;
      case DeckItem::Kind::kFailure:
        std::rethrow_exception(item.failure);
      case DeckItem::Kind::kLayer: {
        if (!item.done) {
          options.pool->wait(item.queued);
          item.done = item.queued.get();
        }
        add_layer(s, item.layer, *item.done, report, observer);
        if (item.layer.LAST == 1) end_data_set(s, report, observer);
        break;
      }
    }
  }
}

}  // namespace

void run_deck(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
              const RunOptions& options) {
  run_items(s, deck, report, observer, options, false);
}

void run_first_data_set(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
                        const RunOptions& options) {
  run_items(s, deck, report, observer, options, true);
}

void run_data_set(RunState& s, const DeckValues& deck, Report& report, RunObserver& observer,
                  const RunOptions& options) {
  begin_data_set(s, deck.data_set, report, observer);
  for (const LayerInputs& layer : deck.layers) {
    set_layer_inputs(s, layer);
    if (storage_refused(s)) {
      refuse_data_set(s, report, observer);
      return;
    }
    observer.on_layer_read(s);
    LayerRun run = run_layer(
        LayerTask{deck.data_set, layer, s.data_set_number, options.keep_steps, options.stop});
    add_layer(s, layer, run, report, observer);
  }
  end_data_set(s, report, observer);
}

}  // namespace swctt
