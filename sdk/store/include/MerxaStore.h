/* libMerxaStore: the Merxa SDK's pages in a modal web dialog, the rating
 * prompt and the launch counters kept in the application's preferences.
 *
 * Thread: main thread only. MerxaStore_Init and the rating prompt block it
 * while they fetch their settings (bounded by the request time-out); the page
 * functions run the dialog modally and return when it closes.
 *
 * Qt: the dialog needs the host's QApplication, constructed with
 * Qt::AA_ShareOpenGLContexts set, as the browser engine requires. The library
 * sets that attribute itself when it is loaded before the application exists
 * (linked by the host, or opened with dlopen before the application is made).
 * A host that opens the library after making its application must have set
 * the attribute before making it; otherwise the page functions show nothing,
 * print one line saying why and return 2.
 *
 * Cost: with the attribute set, every QApplication of the process creates
 * Qt's shared OpenGL context when it is constructed, whether or not a page is
 * ever shown (linking Qt's own web engine module does the same). Measured
 * under Xvfb with Mesa against the same host without the SDK: 2.9 times the
 * resident memory, and a QApplication constructor 2.5 to 3.4 times as slow.
 * A host that never shows a page avoids it by setting the attribute back
 * before making its application:
 *     QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
 * the page functions then show nothing, print their one line and return 2,
 * as above. */
#ifndef MERXA_STORE_H
#define MERXA_STORE_H

#include "MerxaConfig.h"
#include "merxastore_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0: the dialog ended with code 1; 1: the page closed it; 2: a navigation
 * failed; -1: any other end, or the library holds no configuration. */
typedef int MerxaStoreResult;

/* Starts the SDK log. */
MERXASTORE_EXPORT void MerxaStore_InitLogInfo(void);

/* Borrows config until MerxaStore_Uninit (never frees it), gives the web
 * dialog its page roots and sizes and counts the launch. 0, or -1 when config
 * is NULL. */
MERXASTORE_EXPORT MerxaStoreResult MerxaStore_Init(MerxaConfig* config);

/* Shows "<pageName>/<language>.html" under WebUrl (ShowPage) or WorkflowsUrl
 * (ShowRatingPage) and runs the dialog until it closes. The first argument is
 * not used (pass NULL). */
MERXASTORE_EXPORT MerxaStoreResult MerxaStore_ShowPage(const void* unused, const char* pageName);
MERXASTORE_EXPORT MerxaStoreResult MerxaStore_ShowRatingPage(const void* unused, const char* pageName);

/* Counts one use of a feature and shows the rating page when it is due. */
MERXASTORE_EXPORT void MerxaStore_InvokeProductReviewPre(const void* unused);

/* Asks for a review two seconds from now: the App Store page when the rating
 * settings name the application, else the system's review request. */
MERXASTORE_EXPORT void MerxaStore_InvokeProductReview(void);

/* Drops the borrowed configuration and cancels a review request that is
 * still waiting to run. */
MERXASTORE_EXPORT void MerxaStore_Uninit(void);

#ifdef __cplusplus
}
#endif

#endif /* MERXA_STORE_H */
