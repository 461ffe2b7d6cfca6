# Turns the harness's result lines into the benchmark's Markdown table.
# Input, tab-separated, one line per subject:
#   <measure> <subject> <unit> <min> <median> <max>
#   imports <exe> <DLL names>
# Each row: the product's figures, its baseline's, the ratio of medians,
# the target and whether it is met.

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

function sized(exe, limitBytes,    ratio, met) {
  if (!seen["size", exe]) { print "| Size of " exe " | not built | | | | |"; return }
  ratio = mid["size", exe] / mid["size", "blank_window.exe"]
  met = limitBytes == "" ? "—" : (mid["size", exe] <= limitBytes ? "yes" : "**no**")
  printf "| Size of %s | %s bytes | blank_window.exe: %s bytes | %.2f× | %s | %s |\n", exe,
         grouped(mid["size", exe]), grouped(mid["size", "blank_window.exe"]), ratio,
         (limitBytes == "" ? "—" : "≤ " grouped(limitBytes) " bytes (116 KB)"), met
  printf "| DLLs imported by %s | %s | blank_window.exe: %s | | | |\n", exe, imports[exe],
         imports["blank_window.exe"]
}

END {
  print "| Measure | Halvex (min / median / max) | Baseline (min / median / max) | Ratio of medians | Target | Met |"
  print "|---|---|---|---|---|---|"
  sized("halvex-setup.exe", 116 * 1024)
  sized("halvex-install.exe", "")
  timed("Time to window, Wine", "time_to_window", "halvex-setup.exe", "blank_window.exe", "1.15")
  timed("Peak working set at the window, Wine", "peak_working_set", "halvex-setup.exe", "blank_window.exe", "1.2")
  timed("Commit charge at the window, Wine", "commit_charge", "halvex-setup.exe", "blank_window.exe", "")
  timed("Install run, native (Google Benchmark)", "install_run_native", "product", "bare", "1.5")
  timed("Install run, Wine (timing loop)", "install_run_wine", "product", "bare", "1.5")
  timed("halvex-install --no-build process, native", "process_native", "halvex-install", "bare", "")
  timed("halvex-install --no-build process, Wine", "process_wine", "halvex-install", "bare", "")
}
