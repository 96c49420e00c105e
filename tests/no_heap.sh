#!/usr/bin/env bash
# Fails when the given static libraries, taken together, call anything outside themselves that could allocate. This
# covers every path through the core, not only those that some test takes.
set -euo pipefail

harmless='mem(cmp|cpy|move|set)|pthread_mutex\w+|__(popcount\w+|stack_chk_\w+)|_GLOBAL_OFFSET_TABLE_'
maths='(sin|cos|sincos|tan|atan2?|exp2?|log|log2|log10|pow|sqrt|hypot|frexp|ldexp|floor|ceil|l?round|l?rint|nearbyint)f?'

names() { nm --format=just-symbols "$@" | sort -u; }
used=$(names --undefined-only "$@")
defined=$(names --defined-only "$@")
if comm -23 <(echo "$used") <(echo "$defined") | grep -vxE "$harmless|$maths"; then
    echo "The core calls these from outside. If they never allocate, add them to $0." >&2
    exit 1
fi
