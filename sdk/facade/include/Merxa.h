/* libMerxa: the Merxa SDK as the host application calls it.
 *
 * merxa_Init starts the SDK log, reads Merxa.ini (section "Global": WebUrl,
 * WorkflowsUrl, ConfigUrl, LocalizationUrl, Debug; names in any case) and
 * starts the store library, which counts the launch. merxa_InvokeProductReview
 * counts one use of a feature and shows the rating page when it is due.
 * merxa_Uninit stops the SDK.
 *
 * Thread: the host's main thread. merxa_Init blocks for the store's settings
 * request (bounded by its time-out); merxa_InvokeProductReview may run the
 * modal rating dialog.
 *
 * Qt: the settings requests run on Qt's network stack, so the host creates
 * its Qt application object (QApplication, or QCoreApplication for a host
 * without windows) before merxa_Init. Without one the request fails at once:
 * the SDK log gets an error line and merxa_Init goes on without the
 * fetched dialog sizes (its result does not change). The rating dialog needs a
 * QApplication constructed with Qt::AA_ShareOpenGLContexts, which the library
 * sets itself when it is loaded before the application exists; a host that
 * opens it later sets the attribute before making its application, or the
 * dialog is refused with one line on stderr. The attribute has its cost in
 * every such host, a page shown or not: Qt's shared OpenGL context, made by
 * the QApplication constructor. A host that never shows the rating dialog
 * sets the attribute back to false before making its application (see
 * MerxaStore.h for the cost and what the dialog then does). */
#ifndef MERXA_H
#define MERXA_H

#include "merxa_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MerxaInitParams {
    char language[2];     /* two letters of the interface language, any case */
    const char* iniPath;  /* Merxa.ini; read during the call only */
    uint16_t major;       /* application version */
    uint16_t minor;
} MerxaInitParams;

/* 0: started; 2: Merxa.ini cannot be loaded (or no path); 6: version 0.0;
 * 7: the store answered 5; -1: the store answered another error. */
typedef int MerxaResult;

MERXA_EXPORT MerxaResult merxa_Init(MerxaInitParams params);
MERXA_EXPORT void merxa_InvokeProductReview(const void* unused);
MERXA_EXPORT void merxa_Uninit(void);

#ifdef __cplusplus
}
#endif

#endif /* MERXA_H */
