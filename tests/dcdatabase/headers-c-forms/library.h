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
// scanEnd

#endif
