#include "window/program_icon_win32.h"

#include "window/dpi_win32.h"
#include "window/program_icon.h"

namespace halvex {

namespace {

// The icon's image nearest in size, scaled by the system where none fits.
HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric, UINT dpi) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(HALVEX_PROGRAM_ICON), IMAGE_ICON,
                                       SystemMetricForDpi(widthMetric, dpi),
                                       SystemMetricForDpi(heightMetric, dpi), LR_DEFAULTCOLOR));
}

}  // namespace

ProgramIcons LoadProgramIcons(HINSTANCE instance, UINT dpi) {
  return {UniqueIcon(LoadProgramIcon(instance, SM_CXICON, SM_CYICON, dpi)),
          UniqueIcon(LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON, dpi))};
}

}  // namespace halvex
