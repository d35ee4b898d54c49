// Clang thread-safety analysis attributes; empty for other compilers.
#pragma once

#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(capability)
#define ORU_THREAD_ANNOTATION(x) __attribute__((x))
#endif
#endif
#ifndef ORU_THREAD_ANNOTATION
#define ORU_THREAD_ANNOTATION(x)
#endif

#define ORU_CAPABILITY(x) ORU_THREAD_ANNOTATION(capability(x))
#define ORU_SCOPED_CAPABILITY ORU_THREAD_ANNOTATION(scoped_lockable)
#define ORU_GUARDED_BY(x) ORU_THREAD_ANNOTATION(guarded_by(x))
#define ORU_PT_GUARDED_BY(x) ORU_THREAD_ANNOTATION(pt_guarded_by(x))
#define ORU_ACQUIRED_BEFORE(...) ORU_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ORU_ACQUIRED_AFTER(...) ORU_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ORU_REQUIRES(...) ORU_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ORU_REQUIRES_SHARED(...) ORU_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ORU_ACQUIRE(...) ORU_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ORU_ACQUIRE_SHARED(...) ORU_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define ORU_RELEASE(...) ORU_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ORU_RELEASE_SHARED(...) ORU_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define ORU_RELEASE_GENERIC(...) ORU_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define ORU_TRY_ACQUIRE(...) ORU_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ORU_EXCLUDES(...) ORU_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ORU_ASSERT_CAPABILITY(x) ORU_THREAD_ANNOTATION(assert_capability(x))
#define ORU_RETURN_CAPABILITY(x) ORU_THREAD_ANNOTATION(lock_returned(x))
#define ORU_NO_THREAD_SAFETY_ANALYSIS ORU_THREAD_ANNOTATION(no_thread_safety_analysis)
