#!/usr/bin/env bash
# Runs shellcheck over every shell script of the project (*.sh, and files that start with a shell's
# #!), at its default severity: no error, warning, info or style note. Each script names its
# shell (#! or a shellcheck directive); sourced files are followed.
#   tests/shellcheck_test.sh [SHELLCHECK]
set -u
cd "$(dirname "$0")/.." || exit 1
sc=${1:-shellcheck}
if ! command -v "$sc" >/dev/null; then
  echo "SKIP: no shellcheck (scripts/install-deps.sh installs it)"
  exit 77
fi
scripts=()
while IFS= read -r -d '' f; do
  case $f in
    *.sh) scripts+=("$f") ;;
    *) head -c 64 "$f" 2>/dev/null | head -n 1 | grep -Eq '^#!.*\b(ba|da|k)?sh\b' && scripts+=("$f") ;;
  esac
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -path ./build -prune -o -type f -print0 | sed -z 's|^\./||'
fi)
if ((${#scripts[@]} == 0)); then
  echo "FAIL: no shell scripts found"
  exit 1
fi
echo "shellcheck $("$sc" --version | sed -n 's/^version: //p') over ${#scripts[@]} scripts"
if "$sc" -x -S warning "${scripts[@]}"; then
  echo "PASS: shellcheck finds nothing"
else
  echo "FAIL: shellcheck findings above"
  exit 1
fi
