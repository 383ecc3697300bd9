/* library.h - delay instances and types of the function library */

#ifndef LIBRARY_H
#define LIBRARY_H

// scanStart:  global on-off-delay
typedef enum
{
   ALM_DLY_NONE,
   ALM_DLY_1S,                            /* 1 s */
   ALM_DLY_5S,                            /* 5 s,
                                             the usual delay */
   ALM_DLY_30S
} almDelay_t;
// scanEnd

// scanStart: global types
typedef enum
{
   STATE_INVALID = -1,
   STATE_OFF = 500,                       /* outside every group */
   STATE_ON,
   STATE_AUTO,
   NUM_STATES = 3
} state_t;

typedef enum
{
   STATUS_NONE = -1,
   STATUS_TOP_BIT = 0x80000000u           /* beyond int: the type of the enumeration holds it */
} status_t;
typedef enum
{
   STATUS_TOP_ABOVE_NONE = 700 + (STATUS_TOP_BIT > STATUS_NONE)
} statusOrder_t;

typedef enum __attribute__((packed))
{
   LEVEL_LOW = 710,
   LEVEL_HIGH = 720
} level_t;
typedef enum
{
   LEVEL_ALL = ((level_t)-1 >> 8) + 500   /* a packed enumeration's type is as narrow as it can be */
} levelAll_t;
// scanEnd

#endif
