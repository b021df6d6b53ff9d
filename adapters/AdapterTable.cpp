/*
 * Returns a function-local static table, created on first call and shared afterwards.
 */
#include "adapters/AdapterTable.h"

AdapterTable& TheAdapterTable()
{
    static AdapterTable table;
    return table;
}
