/*
 * Wraps the pthread mutex calls behind the instance lock, folding their error numbers into 0,
 * kMutexFailed and, from trylock, kMutexBusy, while destroy passes the pthread number on.
 */
#include "core/mutex.h"

#include <cerrno>

using namespace tav;

namespace {

int32_t status_of(int error) { return error == 0 ? 0 : kMutexFailed; }

int platform_type(int32_t type) {
    if (type == kNormalMutex) return PTHREAD_MUTEX_NORMAL;
    return type == kRecursiveMutex ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_DEFAULT;
}

}  // namespace

int32_t TAV_GMX_PVT_cmtx_init(pthread_mutex_t* mutex, int32_t type) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return kMutexFailed;
    int error = pthread_mutexattr_settype(&attributes, platform_type(type));
    if (error == 0) error = pthread_mutex_init(mutex, &attributes);
    // Runs whether or not the mutex was made, since a mutex does not need its attributes once it
    // is initialised.
    pthread_mutexattr_destroy(&attributes);
    return status_of(error);
}

int32_t TAV_GMX_PVT_cmtx_lock(pthread_mutex_t* mutex) { return status_of(pthread_mutex_lock(mutex)); }

int32_t TAV_GMX_PVT_cmtx_trylock(pthread_mutex_t* mutex) {
    const int error = pthread_mutex_trylock(mutex);
    // EBUSY is picked out first, because status_of would turn it into kMutexFailed.
    return error == EBUSY ? kMutexBusy : status_of(error);
}

int32_t TAV_GMX_PVT_cmtx_unlock(pthread_mutex_t* mutex) { return status_of(pthread_mutex_unlock(mutex)); }

int32_t TAV_GMX_PVT_cmtx_destroy(pthread_mutex_t* mutex) { return pthread_mutex_destroy(mutex); }
