"""Decks in Python: read as the program reads them, edited by name, and
written as text that the program runs as the same deck."""
import copy
import pathlib

import numpy as np
import pytest

import swctt
from support import DECKS, EXAMPLE, console_report, run_program, scripted_outputs


def test_path_pathlike_and_text_read_alike():
    from_path = swctt.read_deck(str(EXAMPLE))
    from_pathlike = swctt.read_deck(EXAMPLE)
    from_text = swctt.read_deck(EXAMPLE.read_text(), name="example")
    assert from_path.name == str(EXAMPLE) and from_text.name == "example"
    assert from_path.text() == from_pathlike.text() == from_text.text()
    assert swctt.read_deck(EXAMPLE.read_text()).name == "<text>"


@pytest.mark.parametrize("deck", DECKS, ids=[deck.stem for deck in DECKS])
def test_values_are_those_the_program_reads(deck, tmp_path):
    document, _, _ = scripted_outputs(deck, tmp_path)
    read = swctt.read_deck(deck)
    assert len(read.data_sets) == len(document["data_sets"])
    for data_set, expected in zip(read.data_sets, document["data_sets"]):
        assert {name: getattr(data_set, name) for name in expected["inputs"]} == expected["inputs"]
        # A refused data set has read its first layer, which the run never started.
        layers = expected["layers"] if not expected["refused"] else [None]
        assert len(data_set.layers) == len(layers)
        for layer, want in zip(data_set.layers, layers):
            if want:
                assert {name: getattr(layer, name) for name in want["inputs"]} == want["inputs"]


@pytest.mark.parametrize("deck", DECKS, ids=[deck.stem for deck in DECKS])
def test_written_deck_runs_as_the_original(deck, tmp_path):
    written = tmp_path / "written.dat"
    written.write_text(swctt.read_deck(deck).text())
    assert console_report(written, tmp_path / "a") == console_report(deck, tmp_path / "b")


# The same edit made in Python and made in the deck's text, by hand. The
# example deck's lines: 1 RW..DT, 2 TINJ..TPROD, 3 PARTK CINJ, 4 NPRINT MORE,
# 5 and 6 the first layer, 7 and 8 the second.
def replace_line(text, number, old, new):
    lines = text.splitlines(keepends=True)
    assert old in lines[number - 1], (number, old)
    lines[number - 1] = lines[number - 1].replace(old, new, 1)
    return "".join(lines)


def edit_sor(deck):
    deck.data_sets[0].layers[1].SOR = 0.3


def edit_sor_text(text):
    return replace_line(text, 7, "0.25  0.1", "0.3  0.1")


def edit_times(deck):
    deck.data_sets[0].TPROD = 2.5
    deck.data_sets[0].NPRINT = 7
    deck.data_sets[0].layers[0].RATEK = 0.2


def edit_times_text(text):
    text = replace_line(text, 2, "3.0 ", "2.5 ")
    text = replace_line(text, 4, "10    0", "7    0")
    return replace_line(text, 5, "0.2   0.1", "0.2   0.2")


SECOND_DATA_SET = "0.25 400 400 0.02\n0.3 1.2 0 4.0\n2.5 10\n4 0\n1 9.0 0.2 0.75 0.15 0.2\n1 1 1\n"


def add_data_set(deck):
    deck.data_sets[0].MORE = 1
    layer = swctt.Layer(LAYER=1, H=9, POR=0.2, XLMIX=0.75, SOR=0.15, RATEK=0.2, FFLOW=1, FPROD=1, LAST=1)
    deck.data_sets.append(swctt.DataSet([layer], RW=0.25, QITOT=400, QPTOT=400, DT=0.02, TINJ=0.3,
                                        TFLOW=1.2, TSOAK=0, TPROD=4, PARTK=2.5, CINJ=10, NPRINT=4))


def add_data_set_text(text):
    return replace_line(text, 4, "10    0", "10    1") + SECOND_DATA_SET


def drop_layer(deck):
    layers = deck.data_sets[0].layers
    del layers[1]
    layers[0].FFLOW = layers[0].FPROD = layers[0].LAST = 1


def drop_layer_text(text):
    lines = text.splitlines(keepends=True)[:6]
    return replace_line("".join(lines), 6, "0.6  0.6  0", "1 1 1")


def refuse(deck):
    # TPROD / DT = 2000: the program reads no more than the first layer, so
    # the deck in Python holds no more.
    deck.data_sets[0].TPROD = 20
    del deck.data_sets[0].layers[1]


def refuse_text(text):
    return replace_line(text, 2, "3.0 ", "20.0")


EDITS = [(edit_sor, edit_sor_text), (edit_times, edit_times_text),
         (add_data_set, add_data_set_text), (drop_layer, drop_layer_text), (refuse, refuse_text)]


@pytest.mark.parametrize("in_python, in_text", EDITS, ids=[e[0].__name__ for e in EDITS])
def test_edit_in_python_runs_as_the_same_edit_in_text(in_python, in_text, tmp_path):
    edited_file = tmp_path / "edited.dat"
    edited_file.write_text(in_text(EXAMPLE.read_text()))
    expected, _, _ = scripted_outputs(edited_file, tmp_path / "program")
    expected_report = (tmp_path / "program" / "R.OUT").read_bytes()

    deck = swctt.read_deck(EXAMPLE)
    in_python(deck)
    run = swctt.run(deck, report=tmp_path / "R.OUT")
    assert (tmp_path / "R.OUT").read_bytes() == expected_report
    got = run.json()
    assert got.pop("deck") == str(EXAMPLE) and expected.pop("deck") == str(edited_file)
    assert got == expected


@pytest.mark.parametrize("name, value, shown", [
    ("SOR", 0.3, 0.3),                  # what "0.3" holds in a deck
    ("SOR", 1 / 3, 0.33333334),          # the nearest single-precision real
    ("SOR", np.float32(0.1), 0.1),       # a float32 keeps its value
    ("H", 12, 12.0),
    ("H", True, 1.0),
    ("RATEK", -2.5e-3, -0.0025),
    ("RATEK", 1e-50, 0.0),               # below the smallest subnormal: zero, as in a deck
    ("LAYER", np.int64(3), 3),
    ("LAST", -2147483647, -2147483647),
])
def test_assigned_values_are_those_a_deck_gives(name, value, shown):
    deck = swctt.read_deck(EXAMPLE)
    layer = deck.data_sets[0].layers[0]
    setattr(layer, name, value)
    assert getattr(layer, name) == shown and type(getattr(layer, name)) is type(shown)
    # The text holds the same value: the program reads it back as it stands.
    assert getattr(swctt.read_deck(deck.text()).data_sets[0].layers[0], name) == shown


@pytest.mark.parametrize("name, value, error, message", [
    ("SOR", 1e39, ValueError, "SOR: 1e+39 is not a value a deck holds (a finite single-precision real)"),
    ("SOR", float("inf"), ValueError, "SOR: inf is not a value a deck holds"),
    ("SOR", float("nan"), ValueError, "SOR: nan is not a value a deck holds"),
    ("SOR", "0.3", TypeError, "SOR is a real: give a number (not an object of type str)"),
    ("SOR", None, TypeError, "SOR is a real"),
    ("LAST", 1.0, TypeError, "LAST is a count: give an int (not an object of type float)"),
    ("LAYER", 2**31, ValueError, "LAYER: 2147483648 is not a count a deck holds"),
    ("LAYER", -2**31, ValueError, "LAYER: -2147483648 is not a count a deck holds"),
    ("LAYER", 10**30, ValueError, "LAYER: 1000000000000000000000000000000 is not a count"),
])
def test_values_a_deck_cannot_hold_are_refused(name, value, error, message):
    layer = swctt.read_deck(EXAMPLE).data_sets[0].layers[0]
    before = getattr(layer, name)
    with pytest.raises(error) as raised:
        setattr(layer, name, value)
    assert str(raised.value).startswith(message)
    assert getattr(layer, name) == before


def more_before_another(deck):
    deck.data_sets.append(deck.data_sets[0].copy())


def more_on_the_last(deck):
    deck.data_sets[0].MORE = 1


def last_on_the_first_layer(deck):
    deck.data_sets[0].layers[0].LAST = 1


def no_layer(deck):
    deck.data_sets[0].layers.clear()


def no_data_set(deck):
    deck.data_sets = []


def refused_with_two_layers(deck):
    deck.data_sets[0].TPROD = 20


def refused_for_a_production_beyond_storage(deck):
    deck.data_sets[0].TPROD = 1e30


@pytest.mark.parametrize("edit, failure", [
    (more_before_another, "its text reads back as 1 data set, not 2"),
    (more_on_the_last, "its text does not read back: deck '"),
    (last_on_the_first_layer, "data set 1 reads back with 1 layer, not 2"),
    (no_layer, "its text does not read back"),
    (no_data_set, "it has no data set"),
    # 20 / 0.01 = 2000 steps, 1e30 / 0.01 far more, against tables of 1000:
    # the storage is the reason, not the layer count it leads to.
    (refused_with_two_layers, "data set 1 has 2 layers, but TPROD = 20 days over DT = 0.01 "
                              "exceeds the 1000 steps of the step tables"),
    (refused_for_a_production_beyond_storage, "data set 1 has 2 layers, but TPROD = 1e+30 days "
                                              "over DT = 0.01 exceeds the 1000 steps"),
], ids=lambda case: getattr(case, "__name__", ""))
def test_data_sets_that_read_back_otherwise_are_refused(edit, failure, tmp_path):
    deck = swctt.read_deck(EXAMPLE)
    edit(deck)
    for call in (deck.text, lambda: swctt.run(deck, report=tmp_path / "R.OUT")):
        with pytest.raises(swctt.DeckError) as raised:
            call()
        message = str(raised.value)
        assert message.startswith(f"deck '{EXAMPLE}' cannot be written as it stands: ")
        assert failure in message
    assert not (tmp_path / "R.OUT").exists()


def test_list_elements_of_another_type_are_refused():
    deck = swctt.read_deck(EXAMPLE)
    deck.data_sets[0].layers.append("layer 3")
    with pytest.raises(TypeError, match=r"Deck.data_sets\[0\].layers\[2\] is not a swctt.Layer \(it is of type str\)"):
        deck.text()
    deck.data_sets = [1]
    with pytest.raises(TypeError, match=r"Deck.data_sets\[0\] is not a swctt.DataSet"):
        swctt.run(deck)


def test_copies_are_independent():
    deck = swctt.read_deck(EXAMPLE)
    for duplicate in (deck.copy(), copy.copy(deck), copy.deepcopy(deck)):
        duplicate.data_sets[0].layers[0].SOR = 0.4
        duplicate.data_sets[0].layers.pop()
        assert deck.data_sets[0].layers[0].SOR == 0.2
        assert len(deck.data_sets[0].layers) == 2
    layer = deck.data_sets[0].layers[0].copy()
    layer.H = 1
    assert deck.data_sets[0].layers[0].H == 10


def test_a_deck_built_in_python_reads_back():
    layer = swctt.Layer(LAYER=1, H=10, POR=0.25, XLMIX=0.5, SOR=0.2, RATEK=0.1, FFLOW=1, FPROD=1, LAST=1)
    data_set = swctt.DataSet([layer], RW=0.25, QITOT=500, QPTOT=500, DT=0.01, TINJ=0.5, TFLOW=1,
                             TSOAK=5, TPROD=3, PARTK=4, CINJ=100, NPRINT=10)
    deck = swctt.Deck([data_set], name="built")
    back = swctt.read_deck(deck.text())
    assert repr(back.data_sets[0]) == repr(data_set)
    assert swctt.Layer().SOR == 0.0 and swctt.DataSet().layers == []
    assert swctt.run(deck).data_sets[0].continued_beta is not None
    with pytest.raises(TypeError, match="unexpected keyword argument 'SORR'"):
        swctt.Layer(SORR=0.2)


def test_repr_shows_the_values():
    deck = swctt.read_deck(EXAMPLE)
    assert repr(deck) == f"<swctt.Deck '{EXAMPLE}', 1 data set>"
    assert repr(deck.data_sets[0].layers[1]) == (
        "Layer(LAYER=2, H=8.0, POR=0.2, XLMIX=0.5, SOR=0.25, RATEK=0.1, FFLOW=0.4, FPROD=0.4, LAST=1)")


def test_the_program_reads_the_text(tmp_path):
    deck = swctt.read_deck(EXAMPLE)
    deck.data_sets[0].layers[0].SOR = 0.35
    path = tmp_path / "edited.dat"
    path.write_text(deck.text())
    process = run_program(["--deck", path, "--report", tmp_path / "R.OUT"], tmp_path)
    assert process.returncode == 0, process.stderr
    assert process.stdout.decode().startswith("data set 1: calculated BETA = ")
    assert pathlib.Path(tmp_path / "R.OUT").read_bytes() == swctt_report(deck, tmp_path)


def swctt_report(deck, directory):
    swctt.run(deck, report=directory / "module.out")
    return (directory / "module.out").read_bytes()
