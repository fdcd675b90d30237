// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The schema texts compiled into the program (generated from data/sqlite/ and data/postgres/
// by CMake): version 1 of each engine's schema and the upgrade steps after it, in order.
struct SchemaStepText
{
    int version;
    const char* name;
    const char* sql;
};

extern const char* const kVeltraneSchemaSql;
extern const SchemaStepText kVeltraneSchemaSqlSteps[];
extern const int kVeltraneSchemaSqlStepCount;

extern const char* const kVeltraneServerSchemaSql;
extern const SchemaStepText kVeltraneServerSchemaSqlSteps[];
extern const int kVeltraneServerSchemaSqlStepCount;
