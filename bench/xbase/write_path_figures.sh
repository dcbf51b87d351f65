#!/usr/bin/env bash
# The table engine's write path in one run beside the SQLite anchor (../shared/bench), so that
# both see the same machine at the same moment: the anchor first (one run, 1,000,000 rows),
# then for each build folder given (e.g. one made before a change and one after) the index
# benchmark with the files mapped and with XBASE_NO_MAPPING=1, the table's appends and replaces
# without an index, and its filtered scan.
# Ratios to write down: ours ÷ SQLite autocommit (append rows/s ÷ anchor 1, key changes/s ÷
# anchor 4).
# On a machine shared with others, figures taken a minute apart can differ by a third: with
# --together the anchor runs on one processor while the appends and key changes of the first
# build folder run round after round on another, so that both see the same moments (each round
# printed with the time it started; the anchor's autocommit appends take about the middle half
# of its run).
# Usage: bash bench/xbase/write_path_figures.sh [--records=N] [--repetitions=N] [--together]
#        BUILD_DIR...
#   --help  this text
# Output goes to standard output; BENCH_TMP / ANCHOR_TMP choose the data folders (default /tmp).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
records=1000000
repetitions=3
together=0
builds=()
for arg in "$@"; do
    case "$arg" in
        --help|-h) sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | grep '^#' | sed 's/^# \{0,1\}//'; exit 0 ;;
        --records=*) records="${arg#--records=}" ;;
        --repetitions=*) repetitions="${arg#--repetitions=}" ;;
        --together) together=1 ;;
        *) builds+=("$(cd "$arg" && pwd)") ;;
    esac
done
if [ "${#builds[@]}" -eq 0 ]; then
    echo "no build folder given (see --help)" >&2
    exit 2
fi
anchors=""
for candidate in "$root/../shared/bench" "$root/../../shared/bench"; do
    if [ -f "$candidate/run_anchors.sh" ]; then anchors="$candidate"; break; fi
done

if [ "$together" -eq 1 ]; then
    if [ -z "$anchors" ]; then
        echo "--together needs the SQLite anchor beside the project (../shared/bench)" >&2
        exit 2
    fi
    last=$(($(nproc) - 1))
    taskset -c 0 bash "$anchors/run_anchors.sh" 1 "$records" &
    anchor=$!
    while kill -0 "$anchor" 2>/dev/null; do
        taskset -c "$last" "${builds[0]}/bin/xbase_cdx_bench" --records="$records" \
            --benchmark_filter='key_change|append_three' --benchmark_repetitions="$repetitions" \
            --benchmark_report_aggregates_only=true 2>/dev/null | grep '_median' |
            sed "s/^/$(date +%T) /"
    done
    wait "$anchor"
    exit 0
fi

if [ -n "$anchors" ]; then
    bash "$anchors/run_anchors.sh" 1 "$records"
else
    echo "== no SQLite anchor found beside the project (../shared/bench)"
fi
bench_args=(--records="$records" --benchmark_repetitions="$repetitions"
            --benchmark_report_aggregates_only=true)
for build in "${builds[@]}"; do
    echo "== $build: xbase_cdx_bench, files mapped"
    "$build/bin/xbase_cdx_bench" "${bench_args[@]}"
    echo "== $build: xbase_cdx_bench, XBASE_NO_MAPPING=1"
    XBASE_NO_MAPPING=1 "$build/bin/xbase_cdx_bench" "${bench_args[@]}"
    echo "== $build: xbase_table_bench append_shared, replace_shared (no index)"
    "$build/bin/xbase_table_bench" --records="$records" --benchmark_filter='append_shared|replace_shared'
    echo "== $build: xbase_table_bench filtered_scan"
    "$build/bin/xbase_table_bench" "${bench_args[@]}" --benchmark_filter='filtered_scan'
done
