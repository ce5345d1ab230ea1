#include "Model/FruitTreeModel.h"

#include <utility>

void FruitTreeModel::SetFruits(FruitList fruits) { m_fruits = std::move(fruits); }
