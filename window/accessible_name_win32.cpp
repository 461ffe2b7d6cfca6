#include "window/accessible_name_win32.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <new>

#include "window/com_apartment_win32.h"
#include "platform/win32/system_library_win32.h"

namespace halvex {

namespace {

using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
using SysAllocStringFunction = BSTR(WINAPI*)(const OLECHAR*);

// What answering needs, loaded on the first request: none of these DLLs is
// loaded at start.
struct Accessibility {
  CreateStdAccessibleObjectFunction createStandardObject = nullptr;
  LresultFromObjectFunction resultFromObject = nullptr;
  SysAllocStringFunction allocateString = nullptr;
};

Accessibility LoadAccessibility() {
  // The object goes to the screen reader's process through COM, which the
  // thread needs for that.
  if (FAILED(EnterComApartment())) return {};

  const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
  Accessibility loaded;
  loaded.createStandardObject =
      FunctionOf<CreateStdAccessibleObjectFunction>(oleacc, "CreateStdAccessibleObject");
  loaded.resultFromObject = FunctionOf<LresultFromObjectFunction>(oleacc, "LresultFromObject");
  loaded.allocateString =
      FunctionOf<SysAllocStringFunction>(LoadSystemLibrary(L"oleaut32.dll"), "SysAllocString");
  if (!loaded.createStandardObject || !loaded.resultFromObject || !loaded.allocateString) return {};
  return loaded;
}

const Accessibility& LoadedAccessibility() {
  static const Accessibility accessibility = LoadAccessibility();
  return accessibility;
}

// The system's accessible object for a control with another name: every
// call but the name of the control itself goes to the system's object.
class RenamedAccessible final : public IAccessible {
 public:
  RenamedAccessible(IAccessible* standard, const wchar_t* name, SysAllocStringFunction allocate)
      : standard_(standard), name_(name), allocate_(allocate) {}
  RenamedAccessible(const RenamedAccessible&) = delete;
  RenamedAccessible& operator=(const RenamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // The window and the children, which clients ask for too, are the
    // system object's.
    if (iid == __uuidof(IOleWindow) || iid == __uuidof(IEnumVARIANT)) {
      return standard_->QueryInterface(iid, object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
  }

  // IAccessible: the name of the control itself is ours.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = allocate_(name_);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~RenamedAccessible() { standard_->Release(); }

  IAccessible* const standard_;
  const wchar_t* const name_;
  const SysAllocStringFunction allocate_;
  ULONG references_ = 1;
};

// The answer to WM_GETOBJECT for the control's client object, or 0 to
// leave it to the system (which then names the control by its caption).
LRESULT RenamedClientObject(HWND control, WPARAM flags, const wchar_t* name) {
  const Accessibility& accessibility = LoadedAccessibility();
  if (!accessibility.createStandardObject) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(accessibility.createStandardObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard)))) {
    return 0;
  }
  auto* renamed =
      new (std::nothrow) RenamedAccessible(standard, name, accessibility.allocateString);
  if (!renamed) {
    standard->Release();
    return 0;
  }
  // The result holds a reference of its own until the client takes it.
  const LRESULT result = accessibility.resultFromObject(__uuidof(IAccessible), flags, renamed);
  renamed->Release();
  return result > 0 ? result : 0;
}

LRESULT CALLBACK NamedControlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR name) {
  switch (message) {
    case WM_GETOBJECT:
      // The id is a DWORD in a sign-extended LPARAM.
      if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        if (const LRESULT result =
                RenamedClientObject(control, wParam, reinterpret_cast<const wchar_t*>(name))) {
          return result;
        }
      }
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(control, NamedControlProcedure, id); break;
    default: break;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

bool SetAccessibleName(HWND control, const wchar_t* name) {
  return SetWindowSubclass(control, NamedControlProcedure, 0, reinterpret_cast<DWORD_PTR>(name));
}

}  // namespace halvex
