#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format (Debian 12's clang-format 14).
# To mend: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>/tmp/oxmere-format.$$; then
  grep -E '^[^ ].*: (warning|error):' /tmp/oxmere-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/oxmere-format.$$
  echo "Format them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
rm -f /tmp/oxmere-format.$$
echo "clang-format: every C++ file as .clang-format has it"
