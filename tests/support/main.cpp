#include <gmock/gmock.h>

#include "support/environment.hpp"

int main(int argc, char** argv) {
    tindral::test::require_isolation();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
