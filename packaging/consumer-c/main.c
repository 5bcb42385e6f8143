/* A C host of the SDK: writes two lines to the SDK log and links the
 * facade's and the store's entry points. */
#include <Merxa.h>
#include <MerxaLogger.h>
#include <MerxaStore.h>

#include <stdio.h>

int main(void)
{
    InitializeLogger(NULL);
    if (!Log("c-consumer", "SDK log line from C"))
        return 1;
    if (!LogExtension("main.c", __LINE__, "main", "formatted from C: %d", 42))
        return 1;
    /* Read through volatile, so the entry points are linked, not folded. */
    void (*volatile facade)(void) = merxa_Uninit;
    void (*volatile store)(void) = MerxaStore_Uninit;
    printf("merxa: %d store: %d\n", facade != NULL, store != NULL);
    return 0;
}
