#pragma once

#include <QString>

// A database of its own for one test, in the cluster the test run started
// (scripts/pg-cluster, through the CTest fixture "postgres"), dropped again
// when the test ends.
class PostgresScratch
{
public:
    // name: a short word for the test; the database is named from it and
    // the process, so tests running side by side never share one.
    explicit PostgresScratch(const QString &name);
    ~PostgresScratch();
    PostgresScratch(const PostgresScratch &) = delete;
    PostgresScratch &operator=(const PostgresScratch &) = delete;

    bool isValid() const { return !m_conninfo.isEmpty(); }
    QString error() const { return m_error; }
    QString database() const { return m_database; }
    // The libpq connection string of the test's database.
    QString conninfo() const { return m_conninfo; }

    // Runs statements on the test's database as the cluster's superuser
    // (for a test that needs what the server cannot do, such as ending
    // another's connection); false with error() set when one fails.
    bool exec(const QString &sql);

private:
    QString m_cluster; // the connection string of the cluster's maintenance database
    QString m_database;
    QString m_conninfo;
    QString m_error;
};
