#include "window/dpi_win32.h"

#include <array>
#include <cstddef>

#include "window/gdi_handles_win32.h"
#include "platform/win32/system_library_win32.h"

namespace halvex {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
// shcore's GetDpiForMonitor, with MONITOR_DPI_TYPE as the int it is.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MonitorEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

constexpr wchar_t User32[] = L"user32.dll";
// Loaded only when first asked: Windows 7 has no shcore.
constexpr wchar_t Shcore[] = L"shcore.dll";

// The system's own lookup: user32 is loaded already, shcore not.
FARPROC SystemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = library == User32 ? GetModuleHandleW(library) : LoadSystemLibrary(library);
  return module ? GetProcAddress(module, name) : nullptr;
}

// The functions these services use, each looked up once, when first
// needed.
enum FunctionSlot : std::size_t {
  GetDpiForWindowSlot,
  AdjustWindowRectExForDpiSlot,
  SystemParametersInfoForDpiSlot,
  GetSystemMetricsForDpiSlot,
  GetDpiForMonitorSlot,
  FunctionSlots
};

struct LookedUpFunctions {
  DpiFunctionLookup lookup = SystemFunction;
  std::array<bool, FunctionSlots> known{};
  std::array<FARPROC, FunctionSlots> functions{};
};

LookedUpFunctions& Functions() {
  static LookedUpFunctions functions;
  return functions;
}

// `library`'s function `name` as the type it has, or null.
template <typename Function>
Function FunctionIn(FunctionSlot slot, const wchar_t* library, const char* name) {
  LookedUpFunctions& looked = Functions();
  if (!looked.known[slot]) {
    looked.functions[slot] = looked.lookup(library, name);
    looked.known[slot] = true;
  }
  // GetProcAddress hands back a generic function pointer; this is its type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(looked.functions[slot]));
}

}  // namespace

void SetDpiFunctionLookup(DpiFunctionLookup lookup) {
  Functions() = LookedUpFunctions{};
  if (lookup) Functions().lookup = lookup;
}

UINT SystemDpi() {
  const UniqueScreenDc screen(GetDC(nullptr));
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

UINT MonitorDpiOfWindow(HWND window) {
  const auto getDpiForMonitor =
      FunctionIn<GetDpiForMonitorFunction>(GetDpiForMonitorSlot, Shcore, "GetDpiForMonitor");
  if (!getDpiForMonitor) return 0;
  UINT dpiX = 0, dpiY = 0;
  if (FAILED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                              MonitorEffectiveDpi, &dpiX, &dpiY))) {
    return 0;
  }
  return dpiY;
}

UINT DpiOfWindow(HWND window) {
  const auto getDpiForWindow =
      FunctionIn<GetDpiForWindowFunction>(GetDpiForWindowSlot, User32, "GetDpiForWindow");
  UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  if (!dpi && !getDpiForWindow) dpi = MonitorDpiOfWindow(window);
  return dpi ? dpi : SystemDpi();
}

RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
  const auto adjustForDpi = FunctionIn<AdjustWindowRectExForDpiFunction>(
      AdjustWindowRectExForDpiSlot, User32, "AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, dpi)) {
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
  }
  return client;
}

int SystemMetricForDpi(int index, UINT dpi) {
  const auto metricsForDpi = FunctionIn<GetSystemMetricsForDpiFunction>(
      GetSystemMetricsForDpiSlot, User32, "GetSystemMetricsForDpi");
  if (metricsForDpi) return metricsForDpi(index, dpi);
  // Older systems give the size at the system DPI: scale it.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

LOGFONTW MessageFont(UINT dpi) {
  const auto parametersForDpi = FunctionIn<SystemParametersInfoForDpiFunction>(
      SystemParametersInfoForDpiSlot, User32, "SystemParametersInfoForDpi");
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
