# What an integration case needs from the machine. Run by hand, a case that lacks something says
# what and ends with 77 (CTest counts it as skipped); under scripts/test.sh, which sets
# VEXO_TESTS_NEED_ALL, it fails naming it, so that a run that left a case out is not green.
# Usage: source lib_need.sh (lib_run.sh does); need_commands TOOL...; ...

# cannot_run WHY: the case cannot run here, for the reason WHY.
cannot_run() {
  if [ -n "${VEXO_TESTS_NEED_ALL:-}" ]; then
    echo "FAIL: $* (VEXO_TESTS_NEED_ALL is set: every case must run)" >&2
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}

# part_not_run WHY: a part of the case cannot run here. Under VEXO_TESTS_NEED_ALL the case fails;
# by hand it says which part is left out and goes on without it.
part_not_run() {
  if [ -n "${VEXO_TESTS_NEED_ALL:-}" ]; then
    echo "FAIL: $* (VEXO_TESTS_NEED_ALL is set: every part must run)" >&2
    exit 1
  fi
  echo "not checked: $*"
}

# need_commands TOOL...: every TOOL is a command here.
need_commands() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || cannot_run "$tool missing"
  done
}

# need_python_modules PYTHON MODULE:PACKAGE...: PYTHON imports every MODULE (PACKAGE holds it).
need_python_modules() {
  local python=$1 entry
  shift
  for entry in "$@"; do
    "$python" -c "import ${entry%%:*}" 2>/dev/null ||
      cannot_run "$python cannot import ${entry%%:*} (${entry#*:} missing)"
  done
}
