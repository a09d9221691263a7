#include <gtest/gtest.h>

#include <sstream>

#include "datacheck/data_check.h"
#include "datagen/data_tree.h"

TEST(DataTree, Placeholder) { SUCCEED(); }
