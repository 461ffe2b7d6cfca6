# Turns the harness's result lines into the benchmark's Markdown tables.
# Input, tab-separated, one line per subject:
#   <measure> <subject> <unit> <min> <median> <max>
#   imports <exe> <DLL names>
# First table: each row the product's figures, its baseline's, the ratio
# of medians, the target and whether it is met (the counts of calls per
# run: against a limit of their own). Second table: the window
# programs side by side, each as a ratio to the themed blank window.
# Time to window is judged against the themed form window, which has the
# installer window's eight controls and fonts: the least such a window
# can take; where window_timer paired each round's runs with it
# (time_to_window_paired), by the median of those rounds' ratios, which
# the machine's changing load moves far less than the ratio of medians.
# Memory is judged against the themed blank window.

{
  if ($1 == "imports") { imports[$2] = $3; next }
  unit[$1] = $3
  low[$1, $2] = $4; mid[$1, $2] = $5; high[$1, $2] = $6
  seen[$1, $2] = 1
}

function number(v) {
  if (v >= 100) return sprintf("%.0f", v)
  if (v >= 10) return sprintf("%.1f", v)
  return sprintf("%.2f", v)
}

function grouped(v,    s, out) {
  s = sprintf("%.0f", v); out = ""
  while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
  return s out
}

function spread(measure, subject) {
  return number(low[measure, subject]) " / " number(mid[measure, subject]) " / " \
         number(high[measure, subject]) " " unit[measure]
}

# ratio <= limit: "yes"/"no"; no limit: "—".
function verdict(ratio, limit) {
  if (limit == "") return "—"
  return ratio <= limit + 0 ? "yes" : "**no**"
}

function timed(title, measure, product, baseline, limit,    ratio) {
  if (!seen[measure, product] || !seen[measure, baseline] || mid[measure, baseline] == 0) {
    print "| " title " | not measured | | | " (limit == "" ? "—" : "≤ " limit "×") " | |"
    return
  }
  ratio = mid[measure, product] / mid[measure, baseline]
  printf "| %s | %s | %s: %s | %.2f× | %s | %s |\n", title, spread(measure, product), baseline,
         spread(measure, baseline), ratio, (limit == "" ? "—" : "≤ " limit "×"), verdict(ratio, limit)
}

# As timed, but judged by the median of the ratios of each round's two
# runs (`paired`, measured against the baseline) where there is one; the
# ratio of medians is shown beside it.
function timedInRounds(title, measure, paired, product, baseline, limit,    ratio) {
  if (!seen[paired, product]) return timed(title, measure, product, baseline, limit)
  if (!seen[measure, product] || !seen[measure, baseline] || mid[measure, baseline] == 0) {
    print "| " title " | not measured | | | ≤ " limit "× | |"
    return
  }
  ratio = mid[paired, product]
  printf "| %s | %s | %s: %s | %.2f× in rounds (%.2f× of medians) | %s | %s |\n", title,
         spread(measure, product), baseline, spread(measure, baseline), ratio,
         mid[measure, product] / mid[measure, baseline], "≤ " limit "×", verdict(ratio, limit)
}

# A count of calls per run beside the bare calls', against a limit on the
# count itself (the bare calls may make none, so no ratio).
function counted(title, measure, limit,    met) {
  if (!seen[measure, "product"] || !seen[measure, "bare"]) {
    print "| " title " | not measured | | | ≤ " limit " | |"
    return
  }
  met = mid[measure, "product"] <= limit + 0 ? "yes" : "**no**"
  printf "| %s | %d / %d / %d %s | bare: %d / %d / %d %s | — | ≤ %s | %s |\n", title,
         low[measure, "product"], mid[measure, "product"], high[measure, "product"], unit[measure],
         low[measure, "bare"], mid[measure, "bare"], high[measure, "bare"], unit[measure], limit, met
}

# The exe's size beside its baseline's, against a limit in bytes; its
# imports beside those of `importsBaseline`.
function sized(exe, baseline, limitBytes, importsBaseline,    ratio, met) {
  if (!seen["size", exe] || !seen["size", baseline]) {
    print "| Size of " exe " | not built | | | | |"
    return
  }
  ratio = mid["size", exe] / mid["size", baseline]
  met = mid["size", exe] <= limitBytes ? "yes" : "**no**"
  printf "| Size of %s | %s bytes | %s: %s bytes | %.2f× | ≤ %s bytes (%d KB) | %s |\n", exe,
         grouped(mid["size", exe]), baseline, grouped(mid["size", baseline]), ratio,
         grouped(limitBytes), limitBytes / 1024, met
  printf "| DLLs imported by %s | %s | %s: %s | | | |\n", exe, imports[exe], importsBaseline,
         imports[importsBaseline]
}

# One window program beside the themed blank window: its size, time to
# window and peak working set, each with its ratio.
function sideBySide(title, exe,    size, time, peak) {
  if (!seen["size", exe] || !seen["time_to_window", exe]) {
    print "| " title " | not measured | | | | | |"
    return
  }
  size = mid["size", exe] / mid["size", themed]
  time = mid["time_to_window", exe] / mid["time_to_window", themed]
  peak = mid["peak_working_set", exe] / mid["peak_working_set", themed]
  printf "| %s | %s bytes | %.2f× | %s | %.2f× | %s | %.2f× |\n", title, grouped(mid["size", exe]),
         size, spread("time_to_window", exe), time, spread("peak_working_set", exe), peak
}

END {
  themed = "blank_window_themed.exe"
  form = "form_window_themed.exe"
  print "| Measure | Halvex (min / median / max) | Baseline (min / median / max) | Ratio of medians | Target | Met |"
  print "|---|---|---|---|---|---|"
  # Half the size of the NSIS peer: 58 KB.
  sized("halvex-setup.exe", "halvex-peer.exe", 58 * 1024, themed)
  sized("halvex-install.exe", "halvex-peer.exe", 58 * 1024, themed)
  timedInRounds("Time to window, Wine", "time_to_window", "time_to_window_paired", "halvex-setup.exe",
                form, "1.05")
  timed("Peak working set at the window, Wine", "peak_working_set", "halvex-setup.exe", themed, "1.05")
  timed("Commit charge at the window, Wine", "commit_charge", "halvex-setup.exe", themed, "")
  timed("Install run, native (Google Benchmark)", "install_run_native", "product", "bare", "1.3")
  timed("Install run, Wine (timing loop)", "install_run_wine", "product", "bare", "1.3")
  counted("UTF-8/UTF-16 and code page conversions per reinstall, Wine", "conversions", "40")
  counted("Heap allocations per reinstall, Wine", "allocations", "80")
  timed("halvex-install --no-build process, native", "process_native", "halvex-install", "bare", "")
  timed("halvex-install --no-build process, Wine", "process_wine", "halvex-install", "bare", "")

  if (!seen["time_to_window", themed]) exit
  print ""
  print "| Window program (Wine, interleaved) | Size | Ratio | Time to window (min / median / max) | Ratio | Peak working set at the window (min / median / max) | Ratio |"
  print "|---|---|---|---|---|---|---|"
  sideBySide("Blank window, one button", "blank_window.exe")
  sideBySide("Themed blank window (Common Controls 6)", themed)
  sideBySide("Themed form window: the eight controls and fonts", form)
  sideBySide("NSIS peer installer (bench/peer)", "halvex-peer.exe")
  sideBySide("halvex-setup.exe", "halvex-setup.exe")
}
