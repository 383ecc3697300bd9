/* library.h - delay instances and types of the function library */
#ifndef LIBRARY_H
#define LIBRARY_H

// scanStart: global on-off-delay
typedef enum
{
	ALM_DLY_500MS,
	ALM_DLY_1S, ALM_DLY_2S, ALM_DLY_5S, ALM_DLY_10S,
	ALM_DLY_30S,	// the longest
} almDelay_t;
// scanEnd

// scanStart: global constants
#define ALM_DLY_5S ALM_DLY_5S	/* C reads the member; one row */
// scanEnd

// scanStart: global types
#define RESTART_BASE 50
#define RESTART_FIRST RESTART_BASE + 1
#define TIMES_THREE * 3
enum restart_tag {
	RESTART_SLOW = RESTART_FIRST
#undef RESTART_BASE
#define RESTART_BASE 60	/* C has read RESTART_FIRST with 50 before */
		* 2,
	RESTART_FAST = RESTART_FIRST
#undef RESTART_BASE
#define RESTART_BASE 70
		TIMES_THREE
};
enum parImo_tag {
	IMO_MODE_OFF = 500,
	IMO_MODE_TIER_II, IMO_MODE_TIER_III,
	NUM_IMO_MODES
};
typedef enum parImo_tag imoMode_t;
enum imoStep_tag { IMO_STEP_NONE, IMO_STEP_HALF = 200 } __attribute__((packed));
// scanEnd

// scanStart: global constants
#define IMO_MODE_WRAPPED ((enum parImo_tag)-1 > 0)	/* no member is negative */
#define IMO_MODE_ALIASED ((imoMode_t)IMO_MODE_TIER_III)
#define IMO_STEP_WRAPPED ((enum imoStep_tag)300)
#define IMO_STEP_BYTES sizeof(enum imoStep_tag) * 10 + sizeof(imoMode_t)
// scanEnd

#endif
