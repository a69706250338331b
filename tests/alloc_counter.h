#pragma once
// Counts the heap and lock calls that one thread makes while it has counting switched on, so a
// test can show that a processing call neither allocates nor locks. Include it in exactly one
// source file of a test executable: it replaces the C allocation functions and the pthread lock
// functions for the whole process, the plug-in module loaded at run time included.
//
// operator new and delete (plain, array, sized, nothrow and aligned) of libstdc++ allocate through
// malloc, aligned_alloc and free, so they are counted here too; std::mutex and
// std::recursive_mutex lock through pthread_mutex_lock. Sanitizers bring their own allocator and
// interceptors, so nothing is counted under them and `kCountsRealtimeCalls` is false.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define RZ_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RZ_UNDER_SANITIZER 1
#endif

#include <atomic>

#if defined(__GLIBC__) && !defined(RZ_UNDER_SANITIZER)
#define RZ_COUNTS_REALTIME_CALLS 1
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#endif

namespace rztest {

#ifdef RZ_COUNTS_REALTIME_CALLS
constexpr bool kCountsRealtimeCalls = true;
#else
constexpr bool kCountsRealtimeCalls = false;
#endif

// Constant-initialised, so reading them from inside malloc needs no allocation of its own.
inline std::atomic<long> gHeapCalls{0};
inline std::atomic<long> gLockCalls{0};
inline thread_local bool tCounting = false;

// Counts this thread's calls for its lifetime; other threads are never counted.
class CountingScope {
public:
    CountingScope() noexcept { tCounting = true; }
    ~CountingScope() { tCounting = false; }
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;
};

inline void resetCounts() noexcept {
    gHeapCalls.store(0);
    gLockCalls.store(0);
}
inline long heapCalls() noexcept { return gHeapCalls.load(); }
inline long lockCalls() noexcept { return gLockCalls.load(); }

inline void countHeapCall() noexcept {
    if (tCounting) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}
inline void countLockCall() noexcept {
    if (tCounting) gLockCalls.fetch_add(1, std::memory_order_relaxed);
}

#ifdef RZ_COUNTS_REALTIME_CALLS
// Counts a lock call and hands it to the next definition of the function, looked up on first use
// and kept in `next`. The slots are constant-initialised atomics: no guard, and so no lock,
// protects them. dlsym may allocate, which is harmless: malloc and calloc below go straight to
// glibc's own entry points.
template <typename... Args>
int countLockAndForward(std::atomic<int (*)(Args...)>& next, const char* name, Args... args) noexcept {
    countLockCall();
    auto function = next.load(std::memory_order_relaxed);
    if (!function) {
        function = reinterpret_cast<int (*)(Args...)>(dlsym(RTLD_NEXT, name));
        next.store(function, std::memory_order_relaxed);
    }
    return function(args...);
}

#endif

// Looks every replaced function up before a test starts counting, so no look-up happens while a
// thread counts. Does nothing where nothing is counted.
inline void resolveNextDefinitions() noexcept;

}  // namespace rztest

#ifdef RZ_COUNTS_REALTIME_CALLS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    rztest::countHeapCall();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    rztest::countHeapCall();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    rztest::countHeapCall();
    return __libc_realloc(p, size);
}
void free(void* p) {
    if (p) rztest::countHeapCall();
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
    rztest::countHeapCall();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    rztest::countHeapCall();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    rztest::countHeapCall();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* m) {
    static std::atomic<int (*)(pthread_mutex_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_mutex_lock", m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    static std::atomic<int (*)(pthread_mutex_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_mutex_trylock", m);
}
int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* until) {
    static std::atomic<int (*)(pthread_mutex_t*, const struct timespec*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_mutex_timedlock", m, until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_rdlock", l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_wrlock", l);
}
int pthread_rwlock_tryrdlock(pthread_rwlock_t* l) {
    static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_tryrdlock", l);
}
int pthread_rwlock_trywrlock(pthread_rwlock_t* l) {
    static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_trywrlock", l);
}
int pthread_rwlock_timedrdlock(pthread_rwlock_t* l, const struct timespec* until) {
    static std::atomic<int (*)(pthread_rwlock_t*, const struct timespec*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_timedrdlock", l, until);
}
int pthread_rwlock_timedwrlock(pthread_rwlock_t* l, const struct timespec* until) {
    static std::atomic<int (*)(pthread_rwlock_t*, const struct timespec*)> next{nullptr};
    return rztest::countLockAndForward(next, "pthread_rwlock_timedwrlock", l, until);
}
int sem_wait(sem_t* s) {
    static std::atomic<int (*)(sem_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "sem_wait", s);
}
int sem_trywait(sem_t* s) {
    static std::atomic<int (*)(sem_t*)> next{nullptr};
    return rztest::countLockAndForward(next, "sem_trywait", s);
}
int sem_timedwait(sem_t* s, const struct timespec* until) {
    static std::atomic<int (*)(sem_t*, const struct timespec*)> next{nullptr};
    return rztest::countLockAndForward(next, "sem_timedwait", s, until);
}
}

inline void rztest::resolveNextDefinitions() noexcept {
    // A lock call on an uncontended object of every kind runs each look-up once.
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    if (pthread_mutex_trylock(&mutex) == 0) pthread_mutex_unlock(&mutex);
    timespec past{};
    if (pthread_mutex_timedlock(&mutex, &past) == 0) pthread_mutex_unlock(&mutex);
    pthread_rwlock_t rw = PTHREAD_RWLOCK_INITIALIZER;
    for (auto take : {pthread_rwlock_rdlock, pthread_rwlock_wrlock, pthread_rwlock_tryrdlock, pthread_rwlock_trywrlock})
        if (take(&rw) == 0) pthread_rwlock_unlock(&rw);
    if (pthread_rwlock_timedrdlock(&rw, &past) == 0) pthread_rwlock_unlock(&rw);
    if (pthread_rwlock_timedwrlock(&rw, &past) == 0) pthread_rwlock_unlock(&rw);
    sem_t semaphore;
    sem_init(&semaphore, 0, 3);
    sem_wait(&semaphore);
    sem_trywait(&semaphore);
    sem_timedwait(&semaphore, &past);
    sem_destroy(&semaphore);
}
#else
inline void rztest::resolveNextDefinitions() noexcept {}
#endif
