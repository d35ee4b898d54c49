# Third-party packages, each looked for once here; targets link only what they use.
find_package(Threads REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)                                # utf8::cpp, <utf8.h>
find_package(log4cplus 2.0 CONFIG REQUIRED)                          # log4cplus::log4cplus
find_package(jsoncpp 1.9 CONFIG REQUIRED)                            # JsonCpp::JsonCpp, <json/json.h>
find_package(Boost 1.74 REQUIRED COMPONENTS thread system)           # Boost::thread Boost::system
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)        # PkgConfig::LIBUSB, <libusb.h>
find_package(civetweb 1.15 CONFIG REQUIRED)                          # civetweb::civetweb-cpp (CivetServer.h), civetweb::civetweb

if(ORU_BUILD_TESTS)
  find_package(GTest 1.12 CONFIG REQUIRED)     # GTest::gtest GTest::gmock
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)  # the item-model tester; QTest's key and mouse events
  include(GoogleTest)
endif()

if(ORU_BUILD_BENCH)
  find_package(benchmark 1.7 CONFIG REQUIRED)  # benchmark::benchmark
endif()
