// State the store's entry points share: the borrowed configuration record
// and the names of the values it keeps in the application's preferences.
#pragma once

#include "MerxaConfig.h"

namespace merxa::store {

// Borrowed from the facade between MerxaStore_Init and MerxaStore_Uninit;
// main thread only.
extern MerxaConfig* gConfig;

// Stops the review request and its follow-up that are still waiting to run.
void cancelReviewRequests();

inline constexpr char kMerxaTotalLaunchCount[] = "TotalLaunchCount";
inline constexpr char kMerxaFirstLaunchDate[] = "FirstLaunchDate";
inline constexpr char kMerxaLastLaunchDate[] = "LastLaunchDate";
inline constexpr char kMerxaLastReviewsDate[] = "LastReviewsDate";
inline constexpr char kMerxaVersion[] = "version";
inline constexpr char kMerxaUsageCounter[] = "usagecounter";
inline constexpr char kMerxaDoNotShow[] = "donotshow";
inline constexpr char kMerxaReviewDone[] = "reviewdone";

} // namespace merxa::store
