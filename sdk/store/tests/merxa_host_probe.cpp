// A host written from the store library's header alone. It makes its
// QApplication as plain host code would, without any attribute, then starts
// the store and shows a page. Run by merxa_store_host_test, one case each.
//
// Linked against libMerxaStore (MERXA_HOST_PROBE_LINKED), as is or setting
// Qt::AA_ShareOpenGLContexts back to false before making its application:
//   merxa_host_probe <page root> <sizes URL> [unshared]
// Without it, the library is opened with dlopen, before or after the
// application is made:
//   merxa_host_dlopen_probe <page root> <sizes URL> before|after <libMerxaStore.so>
//
// Prints "mapped <0|1>" (whether Qt WebEngine is mapped) once the store has
// started, then "result <n>" with ShowPage's result and "mapped" again.
#include "MerxaStore.h"
#include "mappedlibraries.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>

namespace {

using InitFunction = MerxaStoreResult (*)(MerxaConfig*);
using ShowFunction = MerxaStoreResult (*)(const void*, const char*);
using UninitFunction = void (*)(void);

struct Store {
    InitFunction init = nullptr;
    ShowFunction show = nullptr;
    UninitFunction uninit = nullptr;
};

#ifndef MERXA_HOST_PROBE_LINKED
bool open(const char* library, Store& store)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return false;
    }
    store.init = reinterpret_cast<InitFunction>(dlsym(handle, "MerxaStore_Init"));
    store.show = reinterpret_cast<ShowFunction>(dlsym(handle, "MerxaStore_ShowPage"));
    store.uninit = reinterpret_cast<UninitFunction>(dlsym(handle, "MerxaStore_Uninit"));
    return store.init && store.show && store.uninit;
}
#endif

void copy(char* slot, const char* text)
{
    std::strncpy(slot, text, MERXA_CONFIG_TEXT_SIZE - 1);
}

} // namespace

int main(int argc, char** argv)
{
    Store store;
#ifdef MERXA_HOST_PROBE_LINKED
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "unshared") == 0))
        return 2;
    if (argc == 4)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    store = {MerxaStore_Init, MerxaStore_ShowPage, MerxaStore_Uninit};
#else
    if (argc != 5)
        return 2;
    const bool before = std::strcmp(argv[3], "before") == 0;
    if (before && !open(argv[4], store))
        return 3;
#endif
    QApplication app(argc, argv);
#ifndef MERXA_HOST_PROBE_LINKED
    if (!before && !open(argv[4], store))
        return 3;
#endif
    MerxaConfig config{};
    std::strcpy(config.language, "en");
    copy(config.WebUrl, argv[1]);
    copy(config.LocalizationUrl, argv[2]);
    config.major = 1;
    if (store.init(&config) != 0)
        return 4;
    std::printf("mapped %d\n", webviewtest::isMapped(webviewtest::kWebEngineCore) ? 1 : 0);
    std::fflush(stdout);
    const MerxaStoreResult result = store.show(nullptr, "intro");
    std::printf("result %d\nmapped %d\n", result, webviewtest::isMapped(webviewtest::kWebEngineCore) ? 1 : 0);
    std::fflush(stdout);
    store.uninit();
    return 0;
}
