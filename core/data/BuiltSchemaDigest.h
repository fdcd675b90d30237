// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Written while building (core/db/schemadigest): the version of the program's file schema and the
// digest of its objects (Schema::EntriesDigest).
extern const int kBuiltSchemaVersion;
extern const char* const kBuiltSchemaDigest;
