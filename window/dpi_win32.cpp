#include "dpi_win32.h"

#include "gdi_handles_win32.h"
#include "system_library_win32.h"

namespace halvex {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
// shcore's GetDpiForMonitor, with MONITOR_DPI_TYPE as the int it is.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MonitorEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// A function of user32 that older systems lack, or null.
template <typename Function>
Function User32Function(const char* name) {
  return FunctionOf<Function>(GetModuleHandleW(L"user32.dll"), name);
}

}  // namespace

UINT SystemDpi() {
  const UniqueScreenDc screen(GetDC(nullptr));
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

UINT MonitorDpiOfWindow(HWND window) {
  // Loaded from System32 on the first call only: Windows 7 has no shcore.
  static const auto getDpiForMonitor =
      FunctionOf<GetDpiForMonitorFunction>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
  if (!getDpiForMonitor) return 0;
  UINT dpiX = 0, dpiY = 0;
  if (FAILED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                              MonitorEffectiveDpi, &dpiX, &dpiY))) {
    return 0;
  }
  return dpiY;
}

UINT DpiOfWindow(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  if (!dpi && !getDpiForWindow) dpi = MonitorDpiOfWindow(window);
  return dpi ? dpi : SystemDpi();
}

RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustForDpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, dpi)) {
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
  }
  return client;
}

int SystemMetricForDpi(int index, UINT dpi) {
  static const auto metricsForDpi =
      User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (metricsForDpi) return metricsForDpi(index, dpi);
  // Older systems give the size at the system DPI: scale it.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

LOGFONTW MessageFont(UINT dpi) {
  static const auto parametersForDpi =
      User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parametersForDpi &&
      parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return metrics.lfMessageFont;
  }
  // Older systems give the font at the system DPI: scale it.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof metrics.lfMessageFont,
               &metrics.lfMessageFont);
  }
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return metrics.lfMessageFont;
}

}  // namespace halvex
