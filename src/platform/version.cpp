/*
 * Gives the version string that the build defines as KORVEL_VERSION.
 */
#include "platform/version.h"

const char *korvelVersion()
{
    return KORVEL_VERSION;
}
