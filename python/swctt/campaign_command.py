"""`swctt campaign FILE [--out DIR] [--scheduler ADDRESS] [--resume]`: the
command line of a campaign (python3 -m swctt campaign ..., and the program's
own `swctt campaign`, which hands over to it)."""
import argparse
import sys

USAGE = ("swctt campaign FILE [--out DIR] [--scheduler ADDRESS] [--resume] [--threads N] "
         "[--block-draws N] [--quiet]")


def parser():
    p = argparse.ArgumentParser(
        prog="swctt campaign", usage=USAGE,
        # the same text on any terminal
        formatter_class=lambda prog: argparse.HelpFormatter(prog, width=80),
        description="Fits every test of a campaign file (YAML) on this machine's cores, or on a "
                    "Dask cluster, and writes each test's fit files in DIR/NAME/, and "
                    "DIR/campaign.csv, DIR/campaign.json and the chart DIR/campaign.svg.")
    p.add_argument("file", metavar="FILE", help="the campaign file")
    p.add_argument("--out", metavar="DIR",
                   help="the results' folder; default the file's name without its extension")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="a Dask scheduler (tcp://HOST:PORT): each test a task on its cluster, "
                        "whose workers see the campaign's files and DIR")
    p.add_argument("--resume", action="store_true",
                   help="skip the tests whose outputs are complete and inputs unchanged")
    p.add_argument("--threads", metavar="N", type=int,
                   help="threads of each fit on a cluster (default 1), or of the local pool "
                        "(default SWCTT_THREADS, else every core)")
    p.add_argument("--block-draws", metavar="N", type=int,
                   help="on a cluster, a bootstrap (or draws) of more than N draws runs in "
                        "blocks of N, each a task (default 50); the same files")
    p.add_argument("--quiet", action="store_true", help="no progress line per test")
    return p


def main(argv=None):
    """Runs the command; returns its exit status: 0 when every test ran, 1
    when one failed or the campaign cannot run, 2 for a usage error, 130
    when interrupted."""
    from . import campaigns as campaign_module
    args = parser().parse_args(argv)
    if args.threads is not None and not 1 <= args.threads <= 1024:
        parser().error("--threads: a whole number from 1 to 1024")
    if args.block_draws is not None and args.block_draws < 1:
        parser().error("--block-draws: a whole number >= 1")
    block_draws = campaign_module.BLOCK_DRAWS if args.block_draws is None else args.block_draws
    client = None
    try:
        # A file that cannot run is refused before a cluster is reached.
        campaign_module.load(args.file)
        if args.scheduler:
            import distributed
            try:
                client = distributed.Client(args.scheduler, timeout="20s")
            except OSError as error:
                print(f"swctt campaign: scheduler '{args.scheduler}' cannot be reached: {error}",
                      file=sys.stderr)
                return 1
        rows = campaign_module.campaign(args.file, out=args.out, client=client,
                                        resume=args.resume,
                                        progress=False if args.quiet else None,
                                        threads=args.threads, block_draws=block_draws)
    except campaign_module.CampaignError as error:
        print(f"swctt campaign: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("swctt campaign: interrupted; --resume runs what is missing", file=sys.stderr)
        return 130
    finally:
        if client is not None:
            client.close()
    failed = sorted({row["test"] for row in rows if row["status"] == "failed"})
    tests = len({row["test"] for row in rows})
    if not args.quiet:
        print(f"{tests} tests, {len(failed)} failed"
              + (f" ({', '.join(failed)})" if failed else ""))
    return 1 if failed else 0
