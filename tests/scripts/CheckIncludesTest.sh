#!/usr/bin/env bash
# The include check on a small tree built in batches: a source that leans on what an earlier
# source of its batch included, and a header that leans on what its includer brought, both
# fail with their names; the files that include what they use pass, and so does the tree
# once the two are mended.
#
#   CheckIncludesTest.sh REPOSITORY SCRATCH_FOLDER CXX
set -euo pipefail
repository=$1 work=$2 cxx=$3
rm -rf "$work"
mkdir -p "$work/scripts" "$work/lib" "$work/build/Unity"
cp "$repository/scripts/check-includes.sh" "$work/scripts/"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat >"$work/lib/Names.h" <<'EOF'
#pragma once
#include <string>
std::string Name();
EOF
cat >"$work/lib/Names.cpp" <<'EOF'
#include "lib/Names.h"
#include <vector>
std::string Name() { return std::vector<std::string>{"a"}.front(); }
EOF
# Uses std::vector, which only Names.cpp includes.
cat >"$work/lib/Count.cpp" <<'EOF'
#include "lib/Names.h"
int Count() { return int(std::vector<int>(3).size()); }
EOF
# Uses std::string without its header: fine after Names.h, not alone.
cat >"$work/lib/Label.h" <<'EOF'
#pragma once
struct Label { std::string text; };
EOF
cat >"$work/lib/Shown.h" <<'EOF'
#pragma once
#include "lib/Names.h"
#include "lib/Label.h"
EOF
printf '#include "%s"\n\n#include "%s"\n' "$work/lib/Names.cpp" "$work/lib/Count.cpp" >"$work/build/Unity/unity_0_cxx.cxx"
cat >"$work/build/compile_commands.json" <<EOF
[
{
  "directory": "$work/build",
  "command": "$cxx -I$work -std=c++20 -o lib.dir/unity_0_cxx.cxx.o -c $work/build/Unity/unity_0_cxx.cxx",
  "file": "$work/build/Unity/unity_0_cxx.cxx",
  "output": "lib.dir/unity_0_cxx.cxx.o"
}
]
EOF

# The batch itself compiles: only the check sees the two faults.
"$cxx" -I"$work" -std=c++20 -fsyntax-only "$work/build/Unity/unity_0_cxx.cxx" || fail "the batch does not compile"

if out=$("$work/scripts/check-includes.sh" "$work/build" 2>&1); then
    fail "the check passed a tree with two missing includes"
fi
grep -q "FAILED: .*sources/lib/Count.cpp.ok" <<<"$out" || fail "Count.cpp not reported: $out"
grep -q "FAILED: .*headers/lib/Label.h.ok" <<<"$out" || fail "Label.h not reported: $out"
! grep -q "FAILED: .*\(Names\|Shown\)" <<<"$out" || fail "a file that includes what it uses failed: $out"
grep -q "check-includes: 4 files" <<<"$out" || fail "expected the two sources and two headers (Names.h goes with Names.cpp): $out"

sed -i 's|^#include "lib/Names.h"$|#include "lib/Names.h"\n#include <vector>|' "$work/lib/Count.cpp"
sed -i 's|^#pragma once$|#pragma once\n#include <string>|' "$work/lib/Label.h"
out=$("$work/scripts/check-includes.sh" "$work/build" 2>&1) || fail "the mended tree failed: $out"

# A folder asked for limits the check to it.
out=$("$work/scripts/check-includes.sh" "$work/build" other 2>&1) || fail "an empty folder failed: $out"
grep -q "check-includes: 0 files" <<<"$out" || fail "the folder did not limit the check: $out"

[ "$failures" -eq 0 ] && echo "CheckIncludesTest: all cases passed"
exit "$failures"
