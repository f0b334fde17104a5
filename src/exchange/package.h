#pragma once
// A car's package: its format, and the reader, writer and import that work on it.
#include "exchange/packageformat.h"
#include "exchange/packageimport.h"
#include "exchange/packagereader.h"
#include "exchange/packagewriter.h"
