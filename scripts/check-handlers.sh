#!/usr/bin/env bash
# The Windows programs report the C++ library's broken limits as a type of their own, derived
# from std::exception only (src/win32/RuntimeErrors.cpp). A handler for std::logic_error,
# std::runtime_error or one of the subtypes the library throws through them would catch them
# in the native build and miss them in the program: no code may have one. Looks at catch
# clauses and at GoogleTest's EXPECT_THROW / ASSERT_THROW.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files 'src/*' 'tests/*' 'bench/*' | grep -E '\.(cpp|h)$')
found=$(perl -0777 -ne '
  my $types = qr/\b(?:logic_error|domain_error|invalid_argument|length_error|out_of_range|runtime_error|range_error|overflow_error|underflow_error)\b/;
  my $args = qr/(\((?:[^()]++|(?-1))*+\))/;
  while (/\bcatch\s*$args/g) {
    my ($clause, $at) = ($1, $-[0]);
    printf "%s:%d: catch %s\n", $ARGV, 1 + (substr($_, 0, $at) =~ tr/\n//), $clause if $clause =~ $types;
  }
  while (/\b(?:EXPECT|ASSERT)_THROW\s*$args/g) {
    my ($call, $at) = ($1, $-[0]);
    (my $type = $call) =~ s/^.*,\s*//s;
    $type =~ s/\s*\)$//;
    printf "%s:%d: %s\n", $ARGV, 1 + (substr($_, 0, $at) =~ tr/\n//), $type if $type =~ $types;
  }' "${files[@]}")
if [ -n "$found" ]; then
  echo "$found"
  echo "These handlers name a type that the Windows programs never see thrown by the C++ library" \
       "(src/win32/RuntimeErrors.cpp): catch std::exception instead." >&2
  exit 1
fi
echo "No handler for std::logic_error, std::runtime_error or their library subtypes"
