/* The Merxa SDK's configuration record: filled by libMerxa from Merxa.ini,
 * lent to libMerxaStore. Both libraries are built from this one declaration.
 * Text slots hold NUL-terminated 8-bit text of at most 1023 characters. */
#ifndef MERXA_CONFIG_H
#define MERXA_CONFIG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MERXA_CONFIG_TEXT_SIZE 1024

typedef struct MerxaConfig {
    char language[3];                          /* two lower-case letters */
    char WebUrl[MERXA_CONFIG_TEXT_SIZE];       /* root of the general pages */
    char WorkflowsUrl[MERXA_CONFIG_TEXT_SIZE]; /* root of the rating pages */
    char ConfigUrl[MERXA_CONFIG_TEXT_SIZE];    /* rating settings document */
    char LocalizationUrl[MERXA_CONFIG_TEXT_SIZE]; /* rating dialog sizes document */
    char Debug[MERXA_CONFIG_TEXT_SIZE];        /* debug parameter of page addresses */
    uint16_t major;                            /* application version */
    uint16_t minor;
} MerxaConfig;

#ifdef __cplusplus
}
#endif

#endif /* MERXA_CONFIG_H */
