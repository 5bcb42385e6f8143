// The browser engine lives in a module of its own (libQuillmapWebViewEngine.so)
// so that a process pays for Qt WebEngine only once it shows a web view:
// libQuillmapWebView opens the module on the first createWebView and keeps it
// for the life of the process (the engine cannot be unloaded).
//
// The module exports one C function, kCreateSymbol, of type CreateFunction:
// it makes the engine's view in the parent widget. The view is deleted through
// WebView's virtual destructor, so its code stays in the module.
#pragma once

class QWidget;

namespace webview {

class WebView;

inline constexpr char kCreateSymbol[] = "quillmap_webview_create";
using CreateFunction = WebView* (*)(QWidget* parent);

} // namespace webview

extern "C" webview::WebView* quillmap_webview_create(QWidget* parent);
