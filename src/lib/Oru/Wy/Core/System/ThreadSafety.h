// Annotations for clang's thread-safety analysis; they expand to nothing on other compilers.
#pragma once

#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(capability)
#define ORU_THREAD_ANNOTATION_(x) __attribute__((x))
#endif
#endif
#ifndef ORU_THREAD_ANNOTATION_
#define ORU_THREAD_ANNOTATION_(x)
#endif

// A class whose objects are capabilities (mutexes); `x` names the kind in the diagnostics.
#define ORU_CAPABILITY(x) ORU_THREAD_ANNOTATION_(capability(x))
// A class that acquires a capability in its constructor and releases it in its destructor.
#define ORU_SCOPED_CAPABILITY ORU_THREAD_ANNOTATION_(scoped_lockable)

// The member is read and written only while `x` is held.
#define ORU_GUARDED_BY(x) ORU_THREAD_ANNOTATION_(guarded_by(x))
// What the pointer member points to is read and written only while `x` is held.
#define ORU_PT_GUARDED_BY(x) ORU_THREAD_ANNOTATION_(pt_guarded_by(x))

// Lock order: this mutex is taken before (after) the listed ones.
#define ORU_ACQUIRED_BEFORE(...) ORU_THREAD_ANNOTATION_(acquired_before(__VA_ARGS__))
#define ORU_ACQUIRED_AFTER(...) ORU_THREAD_ANNOTATION_(acquired_after(__VA_ARGS__))

// The caller must hold the capabilities (exclusively, or at least shared).
#define ORU_REQUIRES(...) ORU_THREAD_ANNOTATION_(requires_capability(__VA_ARGS__))
#define ORU_REQUIRES_SHARED(...) ORU_THREAD_ANNOTATION_(requires_shared_capability(__VA_ARGS__))

// The function takes or lets go of the capabilities and returns holding or without them.
#define ORU_ACQUIRE(...) ORU_THREAD_ANNOTATION_(acquire_capability(__VA_ARGS__))
#define ORU_ACQUIRE_SHARED(...) ORU_THREAD_ANNOTATION_(acquire_shared_capability(__VA_ARGS__))
#define ORU_RELEASE(...) ORU_THREAD_ANNOTATION_(release_capability(__VA_ARGS__))
#define ORU_RELEASE_SHARED(...) ORU_THREAD_ANNOTATION_(release_shared_capability(__VA_ARGS__))
// Releases a capability held either exclusively or shared.
#define ORU_RELEASE_GENERIC(...) ORU_THREAD_ANNOTATION_(release_generic_capability(__VA_ARGS__))
// Acquires when the function returns the first argument (true, for instance).
#define ORU_TRY_ACQUIRE(...) ORU_THREAD_ANNOTATION_(try_acquire_capability(__VA_ARGS__))

// The caller must not hold the capabilities: the function takes them itself.
#define ORU_EXCLUDES(...) ORU_THREAD_ANNOTATION_(locks_excluded(__VA_ARGS__))
// Checks at run time that the calling thread holds `x`; the analysis assumes it afterwards.
#define ORU_ASSERT_CAPABILITY(x) ORU_THREAD_ANNOTATION_(assert_capability(x))
// The function returns a reference to the capability `x`.
#define ORU_RETURN_CAPABILITY(x) ORU_THREAD_ANNOTATION_(lock_returned(x))

// Turns the analysis off for one function, where the locking is beyond what it can follow.
#define ORU_NO_THREAD_SAFETY_ANALYSIS ORU_THREAD_ANNOTATION_(no_thread_safety_analysis)
