"""Campaigns: many tests, each a deck and its measured data, fitted from one
file, on this machine's cores or on a Dask cluster, and compared in one table
and one chart.

A campaign file (YAML):

    defaults:                 # shared by every test (optional)
      seed: 7                 # the campaign's seed (default 1)
      fit: {free: SOR,RATEK, uncertain: {PARTK: [4, 0.3]}, bootstrap: 100}
    tests:
      - name: W-12            # letters, digits, '.', '_', '-'
        deck: decks/w12.dat   # paths relative to the campaign file
        data: data/w12.csv
        schedule: w12.yaml    # optional: the test as it was run
        fit: {bootstrap: 200} # swctt.fit's keywords, over the defaults'
      - name: W-20-plan       # a planned test: no data, swctt.design's keywords
        deck: decks/w20.dat
        design: {vary: 'TSOAK=2:10:2'}

Each test's seed is its fit's `seed` when one is given, else one derived
from the campaign's seed and the test's name: the results do not depend on
where, in which order or on how many workers or threads the tests run.
"""
import concurrent.futures
import contextlib
import csv
import fcntl
import hashlib
import inspect
import io
import json
import math
import os
import pathlib
import re
import statistics
import sys
import time
import uuid
import xml.sax.saxutils

TABLE_CSV = "campaign.csv"
TABLE_JSON = "campaign.json"
CHART_SVG = "campaign.svg"
# Written last in each test's folder: what the test was run from and what it
# gave; a test whose record matches its inputs and outputs is complete.
RECORD_SUFFIX = "-campaign.json"

TEST_KEYS = {"name", "deck", "data", "schedule", "fit", "design"}
DEFAULT_KEYS = {"seed", "fit", "design"}
# Keywords of fit() and design() the campaign sets itself.
RESERVED_KEYS = {"deck", "data", "out", "threads", "schedule"}
NAME_PATTERN = re.compile(r"[A-Za-z0-9_-][A-Za-z0-9._-]*")
# The one-sided 95 % point of the normal distribution, for the P5 and P95
# of a linearised fit.
Z95 = statistics.NormalDist().inv_cdf(0.95)

TABLE_COLUMNS = ["test", "layer", "sor_p5", "sor_p50", "sor_p95", "method", "check_warnings",
                 "warnings", "model_error", "status", "message", "wall_time_s", "resumed"]


class CampaignError(ValueError):
    """A campaign file that cannot be read or run, with the reason."""


def _swctt():
    import swctt  # the package, imported where the tests run (a worker too)
    return swctt


# --- the campaign file ---------------------------------------------------

def _derived_seed(campaign_seed, name):
    digest = hashlib.sha256(f"{campaign_seed}\0{name}".encode()).digest()
    return int.from_bytes(digest[:8], "little") >> 1  # below 2^63


def _sha256_file(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _mapping(value, where):
    if value is None:
        return {}
    if not isinstance(value, dict):
        raise CampaignError(f"{where}: a mapping of keywords, not {type(value).__name__}")
    return value


def load(file):
    """Reads a campaign file: a list of tests, each a dict with its 'name',
    'kind' ('fit', or 'design' for a planned test), 'deck', 'data' (None for
    a design), 'schedule' (or None), merged 'options' with its 'seed', and
    the 'input_hash' of everything that decides its results. Raises
    CampaignError naming the file and what is wrong."""
    import yaml
    path = pathlib.Path(file)
    try:
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
    except OSError as error:
        raise CampaignError(f"campaign '{file}' cannot be read: {error.strerror}") from None
    except yaml.YAMLError as error:
        raise CampaignError(f"campaign '{file}' is not valid YAML: {error}") from None
    if not isinstance(document, dict) or not isinstance(document.get("tests"), list):
        raise CampaignError(f"campaign '{file}': no list of tests ('tests:')")
    unknown = set(document) - {"defaults", "tests"}
    if unknown:
        raise CampaignError(f"campaign '{file}': unknown key '{sorted(unknown)[0]}'")
    defaults = _mapping(document.get("defaults"), f"campaign '{file}': defaults")
    unknown = set(defaults) - DEFAULT_KEYS
    if unknown:
        raise CampaignError(f"campaign '{file}': defaults: unknown key '{sorted(unknown)[0]}'")
    campaign_seed = defaults.get("seed", 1)
    if isinstance(campaign_seed, bool) or not isinstance(campaign_seed, int) or campaign_seed < 0:
        raise CampaignError(f"campaign '{file}': defaults: seed is a whole number >= 0")
    shared = {kind: _mapping(defaults.get(kind), f"campaign '{file}': defaults: {kind}")
              for kind in ("fit", "design")}
    base = path.resolve().parent
    version = getattr(_swctt(), "__version__", "")
    tests, names = [], set()
    for i, entry in enumerate(document["tests"], start=1):
        where = f"campaign '{file}': test {i}"
        if not isinstance(entry, dict):
            raise CampaignError(f"{where}: a mapping with name, deck and data")
        unknown = set(entry) - TEST_KEYS
        if unknown:
            raise CampaignError(f"{where}: unknown key '{sorted(unknown)[0]}'")
        name = entry.get("name")
        if not isinstance(name, str) or not NAME_PATTERN.fullmatch(name):
            raise CampaignError(f"{where}: name is letters, digits, '.', '_' and '-' "
                                f"(not starting with '.'), not {name!r}")
        where = f"campaign '{file}': test '{name}'"
        if name in (TABLE_CSV, TABLE_JSON, CHART_SVG):
            raise CampaignError(f"{where}: the name of the campaign's own {name}")
        if name in names:
            raise CampaignError(f"{where}: a second test of that name")
        names.add(name)
        kind = "design" if "design" in entry else "fit"
        if kind == "design" and ("data" in entry or "fit" in entry):
            raise CampaignError(f"{where}: a design plans a test: no data and no fit")
        for key in ("deck", "data") if kind == "fit" else ("deck",):
            if not isinstance(entry.get(key), str):
                raise CampaignError(f"{where}: no {key} (a path)")
        if entry.get("schedule") is not None:
            if not isinstance(entry["schedule"], str):
                raise CampaignError(f"{where}: schedule is a path, not {entry['schedule']!r}")
        options = dict(shared[kind])
        options.update(_mapping(entry.get(kind), f"{where}: {kind}"))
        reserved = RESERVED_KEYS & set(options)
        if reserved:
            raise CampaignError(f"{where}: {kind}: '{sorted(reserved)[0]}' is the campaign's own")
        options.setdefault("seed", _derived_seed(campaign_seed, name))
        files = {key: str(base / entry[key]) for key in ("deck", "data", "schedule")
                 if entry.get(key) is not None}
        hashed = {"name": name, "kind": kind, "options": options, "version": version}
        for key, input_path in files.items():
            try:
                hashed[key] = _sha256_file(input_path)
            except OSError as error:
                raise CampaignError(f"{where}: {key} '{entry[key]}' cannot be read: "
                                    f"{error.strerror}") from None
        try:
            text = json.dumps(hashed, sort_keys=True)
        except TypeError as error:
            raise CampaignError(f"{where}: {kind}: {error}") from None
        tests.append({"name": name, "kind": kind, "deck": files["deck"], "data": files.get("data"),
                      "schedule": files.get("schedule"), "options": options,
                      "input_hash": hashlib.sha256(text.encode()).hexdigest()})
    if not tests:
        raise CampaignError(f"campaign '{file}': the list of tests is empty")
    return tests


# --- files written whole or not at all -----------------------------------

def write_atomically(path, data):
    """Writes `data` (str or bytes) to a locked temporary beside `path`,
    syncs it and renames it into place: a reader finds the old file or the
    new one, never a cut one. A temporary left by a killed writer is taken
    over; one that another writer holds is refused."""
    path = pathlib.Path(path)
    temporary = path.with_name(f".{path.name}.swctt-part")
    if isinstance(data, str):
        data = data.encode()
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            raise CampaignError(f"'{path}' is in use by another run") from None
        try:
            os.ftruncate(fd, 0)
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view):]
            os.fsync(fd)
            os.replace(temporary, path)
        except BaseException:
            with contextlib.suppress(OSError):
                os.unlink(temporary)
            raise
    finally:
        os.close(fd)
    # The rename itself, on disk.
    folder = os.open(path.parent, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


# --- one test ---------------------------------------------------------------

def _parameter(result, name):
    for parameter in result.get("parameters", []):
        if parameter["name"] == name:
            return parameter
    return None


def _sor_name(line, result):
    """The free value behind a SOR line: SOR for all layers, SORn for one."""
    if line["layer"] is None:
        return "SOR"
    name = f"SOR{line['layer']}"
    return name if _parameter(result, name) else "SOR"


def _sor_rows(result):
    """A row of P5, P50, P95 and their method per SOR line of a fit: the
    fit's own headline where its uncertainty gives one, else the linearised
    interval."""
    rows = []
    for line in result["sor"]:
        row = {"layer": line["layer"]}
        value = line["value"]
        if not line["fitted"]:
            row.update(sor_p5=value, sor_p50=value, sor_p95=value, method="fixed")
        elif line.get("p50") is not None and line.get("p5_p95"):
            low, high = line["p5_p95"]
            row.update(sor_p5=low, sor_p50=line["p50"], sor_p95=high, method=line["method"])
        else:
            parameter = _parameter(result, _sor_name(line, result))
            error = parameter.get("standard_error") if parameter else None
            if error is None:
                row.update(sor_p5=None, sor_p50=value, sor_p95=None, method="linearised")
            else:
                row.update(sor_p5=value - Z95 * error, sor_p50=value,
                           sor_p95=value + Z95 * error, method="linearised")
        rows.append(row)
    return rows


def _design_rows(result):
    """The planned SOR with the predicted spread of its fit: P50 the SOR
    designed for, P5 and P95 -+ 1.645 predicted standard errors."""
    prediction = result["design"]["prediction"]
    error = prediction.get("sor_standard_error")
    sor = next((p["value"] for p in prediction.get("parameters") or [] if p["name"] == "SOR"),
               result["guess"].get("SOR"))
    if error is None:
        return [{"layer": None, "sor_p5": None, "sor_p50": sor, "sor_p95": None,
                 "method": "design"}]
    return [{"layer": None, "sor_p5": sor - Z95 * error, "sor_p50": sor,
             "sor_p95": sor + Z95 * error, "method": "design"}]


def _status(result):
    if not result.get("determined", True):
        return "undetermined"
    if "converged" not in result:  # a design: nothing to converge
        return "ok"
    return "ok" if result["converged"] else "not converged"


def _warnings(result):
    uncertainty = result.get("uncertainty") or {}
    return list(result.get("warnings", [])) + list(uncertainty.get("warnings", []))


def _model_error(result):
    """The fit's diagnostics of systematic misfit, where it gives any."""
    for key in ("model_error", "diagnostics"):
        if result.get(key) is not None:
            return result[key]
    return None


def test_folder(out, name):
    return pathlib.Path(out) / name


def test_prefix(out, name):
    return test_folder(out, name) / name


# --- a test's draws in blocks --------------------------------------------------

# On a cluster, a test whose Monte Carlo loops count more draws than this
# runs them in blocks of this many, each a task of its own.
BLOCK_DRAWS = 50


def _counted_draws(options):
    """The draws of each of a fit's Monte Carlo loops when its options count
    them (the bootstrap's count, or draws); else None."""
    for key in ("bootstrap", "draws"):
        value = options.get(key)
        if isinstance(value, int) and not isinstance(value, bool) and value > 0:
            return value
    return None


def draw_blocks(test, block_draws=BLOCK_DRAWS):
    """The blocks (first, last) of a test's draws that run as tasks of their
    own; none for a design, for draws not counted in its options, or for
    loops of one block."""
    count = _counted_draws(test["options"]) if test["kind"] == "fit" else None
    if count is None or count <= block_draws:
        return []
    return [(first, min(first + block_draws, count)) for first in range(0, count, block_draws)]


def _extension_fit(test, keywords, **block):
    """swctt.fit's call of the extension, with a block of draws to run or
    the blocks' draws to join."""
    swctt = _swctt()
    bound = inspect.signature(swctt.fit).bind(test["deck"], test["data"], **keywords)
    bound.apply_defaults()
    return swctt._swctt.fit(*bound.arguments.values(), **block)


def _fit_keywords(test, threads):
    keywords = dict(test["options"], threads=threads)
    if test["schedule"] is not None:
        keywords["schedule"] = test["schedule"]
    return keywords


def run_block(test, block, threads=1):
    """Fits a test (as its own task would, to the bit) and runs the draws
    block = (first, last) of each of its Monte Carlo loops: per loop, the
    draws. A fit that fails is {"failed": message}: its test, run whole,
    fails with it."""
    try:
        with _swctt()._warnings_kept():
            return _extension_fit(test, _fit_keywords(test, threads), draw_block=block)
    except Exception as error:
        return {"failed": _message(error)}


def _joined_fit(test, keywords, blocks):
    """The fit of a test whose draws ran in `blocks` (run_block's, in
    order): the same result and files as swctt.fit's, to the bit."""
    swctt = _swctt()
    loops = len(blocks[0])
    given = [[draw for block in blocks for draw in block[loop]] for loop in range(loops)]
    document, arrays = _extension_fit(test, keywords, given_draws=given)
    result = swctt.FitResult(document, arrays)
    swctt._warn(result.warnings, swctt.FitWarning)
    return result


def run_test(test, out, threads=1, blocks=None):
    """Fits one test of a campaign, writes its files under OUT/NAME/NAME and
    its record last, and returns its rows of the campaign table. A test that
    fails is a row with status 'failed' and the message: it raises nothing.
    blocks: run_block's results for the test's draw_blocks(), joined here
    (a failed block: the test runs whole)."""
    swctt = _swctt()
    name = test["name"]
    prefix = test_prefix(out, name)
    record = prefix.with_name(name + RECORD_SUFFIX)
    started = time.perf_counter()
    try:
        prefix.parent.mkdir(parents=True, exist_ok=True)
        with contextlib.suppress(FileNotFoundError):
            record.unlink()  # no longer complete until this run says so
        keywords = dict(_fit_keywords(test, threads), out=str(prefix))
        # The warnings go to the table, not to standard error.
        with swctt._warnings_kept():
            if test["kind"] == "design":
                result = swctt.design(test["deck"], **keywords)
                # What `swctt check` says of the planned deck.
                check = swctt.run(test["deck"], threads=threads).data_sets[0].warnings
                sor_rows, files = _design_rows(result), [
                    str(prefix) + suffix for suffix in ("-design.json", "-design.csv", "-design.svg")]
            else:
                if blocks and not any(isinstance(block, dict) for block in blocks):
                    result = _joined_fit(test, keywords, blocks)
                else:
                    result = swctt.fit(test["deck"], test["data"], **keywords)
                # What `swctt check` says of the deck at the fitted values.
                check = swctt.run(result["fitted_deck"], threads=threads).data_sets[0].warnings
                sor_rows = _sor_rows(result)
                files = [str(prefix) + "-fit.json", *result.get("files", {}).values()]
        wall = time.perf_counter() - started
        rows = [dict(row, test=name, check_warnings=check, warnings=_warnings(result),
                     model_error=_model_error(result), status=_status(result), message="",
                     wall_time_s=wall, resumed=False)
                for row in sor_rows]
        outputs = {pathlib.Path(p).name: _sha256_file(p) for p in files}
        write_atomically(record, json.dumps({"test": name, "input_hash": test["input_hash"],
                                             "outputs": outputs, "rows": rows}, indent=1) + "\n")
        return rows
    except Exception as error:  # the test's failure, recorded; the others go on
        return [_failed_row(name, _message(error), time.perf_counter() - started)]


def _message(error):
    return str(error) or type(error).__name__


def _failed_row(name, message, wall):
    return {"test": name, "layer": None, "sor_p5": None, "sor_p50": None, "sor_p95": None,
            "method": None, "check_warnings": [], "warnings": [], "model_error": None,
            "status": "failed",
            "message": message, "wall_time_s": wall, "resumed": False}


def complete_rows(test, out):
    """The rows of a test whose record matches its inputs and whose outputs
    are all there as recorded; None when it must run."""
    folder = test_folder(out, test["name"])
    try:
        with open(folder / (test["name"] + RECORD_SUFFIX), encoding="utf-8") as f:
            record = json.load(f)
        if record.get("input_hash") != test["input_hash"]:
            return None
        for file_name, digest in record["outputs"].items():
            if _sha256_file(folder / file_name) != digest:
                return None
        return [dict(row, resumed=True) for row in record["rows"]]
    except (OSError, ValueError, KeyError, TypeError):
        return None


# --- the campaign -------------------------------------------------------------

class _Progress:
    """A line per test on standard error, when it is a terminal."""

    def __init__(self, total, shown):
        self.total, self.shown, self.done = total, shown, 0

    def __call__(self, rows):
        self.done += 1
        if not self.shown:
            return
        row = rows[0]
        if row["status"] == "failed":
            text = "failed: " + row["message"]
        else:
            text = row["status"] + "".join(
                f", SOR{'' if r['layer'] is None else r['layer']} {_figure(r['sor_p50'])} "
                f"({_figure(r['sor_p5'])} .. {_figure(r['sor_p95'])})" for r in rows)
        how = "resumed" if row["resumed"] else f"{row['wall_time_s']:.1f} s"
        sys.stderr.write(f"[{self.done}/{self.total}] {row['test']}: {text} ({how})\n")
        sys.stderr.flush()


def _figure(value):
    return "-" if value is None else f"{value:.4g}"


def _local_threads(threads):
    if threads is not None:
        return threads
    value = os.environ.get("SWCTT_THREADS")
    return int(value) if value and value.isdigit() and int(value) > 0 else (os.cpu_count() or 1)


def _run_local(pending, out, threads, done):
    cores = _local_threads(threads)
    workers = max(1, min(cores, len(pending)))
    per_test = max(1, cores // workers)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = {pool.submit(run_test, test, out, per_test): test for test in pending}
        reported = set()
        try:
            for future in concurrent.futures.as_completed(futures):
                reported.add(future)
                done(futures[future]["name"], future.result())
        except BaseException:
            # The tests that have not started are dropped; those running
            # finish (a fit is not stopped part way), and count as done.
            pool.shutdown(wait=True, cancel_futures=True)
            for future, test in futures.items():
                if future not in reported and future.done() and not future.cancelled():
                    done(test["name"], future.result())
            raise


def _run_on_cluster(pending, out, client, threads, done, block_draws):
    import distributed
    # Keys of this run alone: a scheduler that still holds an earlier run's
    # result of the same test (for another folder) must not hand it back.
    run = uuid.uuid4().hex[:12]
    futures = {}
    for test in pending:
        # A large loop's blocks of draws first, each a task; the test's own
        # task joins them.
        blocks = [client.submit(run_block, test, block, threads or 1, pure=False,
                                key=f"swctt-draws-{test['name']}-{block[0]}-{block[1]}-{run}")
                  for block in draw_blocks(test, block_draws)]
        key = f"swctt-campaign-{test['name']}-{run}"
        futures[client.submit(run_test, test, out, threads or 1, blocks or None, key=key,
                              pure=False)] = test
    try:
        for future in distributed.as_completed(list(futures)):
            name = futures[future]["name"]
            try:
                rows = future.result()
            except Exception as error:  # the task itself was lost (its worker died again and again)
                rows = [_failed_row(name, f"{type(error).__name__}: {error}", 0.0)]
            done(name, rows)
    except BaseException:
        client.cancel(list(futures))
        raise


def campaign(file, out=None, client=None, resume=False, progress=None, threads=None,
             block_draws=BLOCK_DRAWS):
    """Runs the campaign `file`: every test's fit (its usual files in
    OUT/NAME/), then OUT/campaign.csv, OUT/campaign.json and the chart
    OUT/campaign.svg. out: the folder, by default the file's name without its
    extension, in the current folder. client: a dask.distributed.Client; each
    test is then a task on its cluster (whose workers must see the campaign's
    files and OUT), else the tests run on this machine's cores. resume: skip
    the tests whose outputs are complete and whose inputs are unchanged.
    progress: a line per test on standard error (default: when it is a
    terminal). threads: the threads of each fit on a cluster (default 1), or
    of the local pool (default SWCTT_THREADS, else every core). block_draws:
    on a cluster, a test whose bootstrap (or draws) counts more draws than
    this runs each Monte Carlo loop in blocks of this many draws, each a
    task, joined by the test's task: the same files to the bit. Returns the
    table's rows (dicts), a row per test and SOR, in the file's order."""
    if isinstance(block_draws, bool) or not isinstance(block_draws, int) or block_draws < 1:
        raise ValueError(f"block_draws is a whole number >= 1, not {block_draws!r}")
    tests = load(file)
    out = pathlib.Path(out if out is not None else pathlib.Path(file).stem).resolve()
    out.mkdir(parents=True, exist_ok=True)
    results = {}
    if resume:
        for test in tests:
            rows = complete_rows(test, out)
            if rows is not None:
                results[test["name"]] = rows
    if progress is None:
        progress = sys.stderr.isatty()
    show = _Progress(len(tests), progress)
    for test in tests:
        if test["name"] in results:
            show(results[test["name"]])

    def done(name, rows):
        results[name] = rows
        show(rows)

    pending = [test for test in tests if test["name"] not in results]
    started = time.perf_counter()
    try:
        if client is None:
            _run_local(pending, out, threads, done)
        else:
            _run_on_cluster(pending, out, client, threads, done, block_draws)
    finally:
        # An interrupted campaign still leaves a table of what is done.
        rows = [row for test in tests for row in results.get(test["name"], [])]
        write_tables(out, file, rows, [t["name"] for t in tests if t["name"] not in results],
                     client, time.perf_counter() - started)
    return rows


# --- the table and the chart ---------------------------------------------------

def _cell(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, list):
        return " | ".join(value)
    if isinstance(value, dict):
        return json.dumps(value, sort_keys=True)
    return str(value)


def _model_error_text(diagnostics):
    """The residuals' tests in a line: per tracer systematic or not, with the
    p-values of the runs test, the lag-1 autocorrelation and the trend;
    then the diagnostics' warnings."""
    if not isinstance(diagnostics, dict) or "residual_tests" not in diagnostics:
        return _cell(diagnostics)
    parts = []
    for t in diagnostics["residual_tests"]:
        figures = ", ".join(f"{what} p {_figure(t.get(key))}" for what, key in
                            (("runs", "runs_p"), ("lag-1", "lag1_p"), ("trend", "trend_p")))
        parts.append(f"{t.get('label')}: {'systematic' if t.get('systematic') else 'random'} "
                     f"({figures})")
    return " | ".join(parts + list(diagnostics.get("warnings", [])))


def write_tables(out, file, rows, not_run, client, wall):
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(TABLE_COLUMNS)
    for row in rows:
        writer.writerow([_model_error_text(row[column]) if column == "model_error"
                         else _cell(row[column]) for column in TABLE_COLUMNS])
    tests = {row["test"]: row["status"] for row in rows}
    document = {
        "program": "swctt", "version": getattr(_swctt(), "__version__", ""),
        "campaign": str(file), "out": str(out),
        "scheduler": getattr(getattr(client, "scheduler", None), "address", None),
        "wall_time_s": wall,
        "counts": {"tests": len(tests) + len(not_run),
                   "ok": sum(s == "ok" for s in tests.values()),
                   "not_converged": sum(s == "not converged" for s in tests.values()),
                   "undetermined": sum(s == "undetermined" for s in tests.values()),
                   "failed": sum(s == "failed" for s in tests.values()),
                   "resumed": len({row["test"] for row in rows if row["resumed"]}),
                   "not_run": len(not_run)},
        "not_run": not_run,
        "tests": rows,
    }
    write_atomically(out / TABLE_CSV, text.getvalue())
    write_atomically(out / TABLE_JSON, json.dumps(document, indent=1) + "\n")
    write_atomically(out / CHART_SVG, chart_svg(rows))


def _ticks(low, high):
    span = high - low
    step = 10 ** math.floor(math.log10(span / 5))
    for factor in (1, 2, 5, 10):
        if span / (step * factor) <= 6:
            step *= factor
            break
    first = math.ceil(low / step - 1e-9)
    return [round(k * step, 10) for k in range(first, math.floor(high / step + 1e-9) + 1)]


METHOD_COLOURS = {"posterior": "#7b3294", "Monte Carlo": "#0571b0", "linearised": "#e66101",
                  "design": "#1b7837", "fixed": "#636363"}


def _colour(method):
    return next((c for m, c in METHOD_COLOURS.items() if method and method.startswith(m)),
                "#636363")


def chart_svg(rows):
    """Every test's SOR: P50 as a dot on the P5 .. P95 interval, a row per
    test and SOR, failed tests named with their status."""
    label_width, plot_width, row_height, top, bottom = 190, 480, 22, 40, 70
    height = top + row_height * max(1, len(rows)) + bottom
    figures_width = 190  # the P50 and interval in numbers, right of the plot
    width = label_width + plot_width + figures_width
    values = [v for row in rows for v in (row["sor_p5"], row["sor_p50"], row["sor_p95"])
              if v is not None]
    low, high = (min(values), max(values)) if values else (0.0, 1.0)
    pad = max((high - low) * 0.08, 0.005)
    low, high = max(0.0, low - pad), min(1.0, high + pad)

    def x(value):
        return label_width + (value - low) / (high - low) * plot_width

    esc = xml.sax.saxutils.escape
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
             f'<rect width="{width}" height="{height}" fill="white"/>',
             f'<text x="{width / 2:.1f}" y="22" text-anchor="middle" font-size="14">'
             'Residual oil saturation per test: P50 and P5 .. P95</text>']
    axis_y = top + row_height * max(1, len(rows))
    for tick in _ticks(low, high):
        parts.append(f'<line x1="{x(tick):.1f}" y1="{top}" x2="{x(tick):.1f}" y2="{axis_y}" '
                     'stroke="#e0e0e0"/>')
        parts.append(f'<text x="{x(tick):.1f}" y="{axis_y + 16}" text-anchor="middle">'
                     f'{tick:g}</text>')
    parts.append(f'<line x1="{label_width}" y1="{axis_y}" x2="{label_width + plot_width}" '
                 f'y2="{axis_y}" stroke="black"/>')
    parts.append(f'<text x="{label_width + plot_width / 2:.1f}" y="{axis_y + 34}" '
                 'text-anchor="middle">SOR</text>')
    for i, row in enumerate(rows):
        y = top + row_height * i + row_height / 2
        label = row["test"] + ("" if row["layer"] is None else f" (layer {row['layer']})")
        parts.append(f'<text x="{label_width - 8}" y="{y + 4:.1f}" text-anchor="end">'
                     f'{esc(label)}</text>')
        if row["sor_p50"] is None:
            parts.append(f'<text x="{label_width + 6}" y="{y + 4:.1f}" fill="#b2182b">'
                         f'{esc(row["status"])}</text>')
            continue
        colour = _colour(row["method"])
        if row["sor_p5"] is not None and row["sor_p95"] is not None:
            parts.append(f'<line x1="{x(row["sor_p5"]):.1f}" y1="{y:.1f}" '
                         f'x2="{x(row["sor_p95"]):.1f}" y2="{y:.1f}" stroke="{colour}" '
                         'stroke-width="2.5"/>')
        parts.append(f'<circle cx="{x(row["sor_p50"]):.1f}" cy="{y:.1f}" r="4" fill="{colour}"/>')
        figures = f'{_figure(row["sor_p50"])} ({_figure(row["sor_p5"])} .. {_figure(row["sor_p95"])})'
        if row["status"] != "ok":
            figures += " " + row["status"]
        fill = "black" if row["status"] == "ok" else "#b2182b"
        parts.append(f'<text x="{label_width + plot_width + 12}" y="{y + 4:.1f}" '
                     f'fill="{fill}">{esc(figures)}</text>')
    legend_y = axis_y + 54
    for k, (method, colour) in enumerate(METHOD_COLOURS.items()):
        lx = label_width + k * 120
        parts.append(f'<circle cx="{lx}" cy="{legend_y - 4}" r="4" fill="{colour}"/>')
        parts.append(f'<text x="{lx + 8}" y="{legend_y}">{method}</text>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"
