# Third-party packages, each looked for once here; targets link only what they use.
find_package(Threads REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)          # utf8::cpp, <utf8.h>

if(ORU_BUILD_TESTS)
  find_package(GTest 1.12 CONFIG REQUIRED)     # GTest::gtest GTest::gmock
  include(GoogleTest)
endif()

if(ORU_BUILD_BENCH)
  find_package(benchmark 1.7 CONFIG REQUIRED)  # benchmark::benchmark
endif()
