#pragma once
// One record of a sorting table: the names it is found by and the sorting order it gives.
#include <cstdint>
#include <string>

struct order_item {
  std::string alter_name;
  std::string shader_name;
  int32_t order = 0;
};
