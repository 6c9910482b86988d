/*
 * Requires isolation before anything else, then sets up GoogleMock and the folders before running
 * the tests.
 */
#include <gmock/gmock.h>

#include "support/environment.hpp"

int main(int argc, char** argv) {
    tindral::test::require_isolation();
    testing::InitGoogleMock(&argc, argv);
    tindral::test::give_each_case_its_own_folders();
    return RUN_ALL_TESTS();
}
