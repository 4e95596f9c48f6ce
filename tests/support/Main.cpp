/*
 * Runs all GoogleTest tests inside a scratch home folder that outlives them.
 */
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

int main (int argc, char* argv[])
{
    const ScratchHome home;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
