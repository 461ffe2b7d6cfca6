# The start-up steps table: for each step window (in the order given to
# window_timer) its median time to window and peak working set, each also
# as a ratio to the first, the blank window.
# Input: window_timer's result lines (see harness/statistics.h).

$1 == "time_to_window" { order[++count] = $2; time[$2] = $5; low[$2] = $4; high[$2] = $6 }
$1 == "peak_working_set" { memory[$2] = $5 }

END {
  if (count == 0) exit
  base = order[1]
  print "| Start-up step (each adds to the one above) | Time to window, median (min–max) | Ratio | Peak working set, median | Ratio |"
  print "|---|---|---|---|---|"
  for (i = 1; i <= count; i++) {
    step = order[i]
    printf "| %s | %.0f ms (%.0f–%.0f) | %.2f× | %.0f KiB | %.2f× |\n", step, time[step], low[step],
           high[step], time[step] / time[base], memory[step], memory[step] / memory[base]
  }
}
