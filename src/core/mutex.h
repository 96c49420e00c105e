// The instance lock. It keeps setters and getters apart from each other and from the control update; processing never
// takes it. Every function returns 0 on success.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace tav {

inline constexpr int32_t kNormalMutex = 0;
inline constexpr int32_t kRecursiveMutex = 2;

inline constexpr int32_t kMutexFailed = 1;
inline constexpr int32_t kMutexBusy = 2;

}  // namespace tav

extern "C" {
// Any other type gets the platform's default attributes.
int32_t TAV_GMX_PVT_cmtx_init(pthread_mutex_t* mutex, int32_t type);
int32_t TAV_GMX_PVT_cmtx_lock(pthread_mutex_t* mutex);
int32_t TAV_GMX_PVT_cmtx_trylock(pthread_mutex_t* mutex);
int32_t TAV_GMX_PVT_cmtx_unlock(pthread_mutex_t* mutex);
// Returns the platform's result.
int32_t TAV_GMX_PVT_cmtx_destroy(pthread_mutex_t* mutex);
}
