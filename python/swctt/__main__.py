"""python3 -m swctt COMMAND ...: the package's commands (the program's
`swctt campaign` hands over to this)."""
import sys

from .campaign_command import main as campaign_main

COMMANDS = {"campaign": campaign_main}


def main(argv):
    if not argv or argv[0] not in COMMANDS:
        print("usage: python3 -m swctt campaign FILE [--out DIR] [--scheduler ADDRESS] "
              "[--resume] [--threads N] [--quiet]", file=sys.stderr)
        return 2
    return COMMANDS[argv[0]](argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
