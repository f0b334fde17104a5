#pragma once
#include "base/longjob.h"
#include "data/destinations.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <random>

namespace zirp {

// The name tables the generator draws from, read once into memory.
struct NameTables {
    struct GivenName {
        QString name;
        int flag = 0;  // 1: a man's name, the married-woman form is built from it
    };
    QStringList prefixes;  // each with its own trailing blank, as "Dr. "
    QStringList surnames;
    QList<GivenName> givenNames;
    QStringList streets;

    // Reads the four tables; false with the reason when one cannot be read.
    static bool load(NameTables *out, QString *error = nullptr);
    // The generator needs at least one surname, given name and street (prefixes may be none).
    bool usable() const { return !surnames.isEmpty() && !givenNames.isEmpty() && !streets.isEmpty(); }
};

// Partners per population class: class q gets q * total / S, S the sum of the classes present,
// halves to the even neighbour. Classes outside 1..6 are ignored.
QMap<int, int> classShares(const QSet<int> &classes, int total = 500);

// "Béla" -> "Béláné", "Bence" -> "Bencéné", "Péter" -> "Péterné".
QString marriedWomanForm(const QString &givenName);

// A town a partner may be put in, with its stored distance from the home town.
struct CandidateTown {
    int town = 0;
    int km = 0;
    bool operator==(const CandidateTown &o) const { return town == o.town && km == o.km; }
};

// Population classes (1..6) of the domestic towns that have a stored distance to `homeTown`,
// in either direction, within `maxKm` (0: any distance).
QSet<int> populationClassesAround(int homeTown, int maxKm, QString *error = nullptr);
// Towns of class `populationClass` connected to `homeTown` in either direction within `maxKm`
// (0: any), as distinct pairs of town and distance.
QList<CandidateTown> candidateTowns(int homeTown, int populationClass, int maxKm, QString *error = nullptr);

// The towns around a home town by population class, read by one query from the distance index:
// the candidates of each class (as candidateTowns gives them) and the classes present among the
// domestic ones (as populationClassesAround gives them).
struct CandidatesAround {
    QSet<int> domesticClasses;
    QMap<int, QList<CandidateTown>> byClass;
};
CandidatesAround candidatesAround(int homeTown, int maxKm, QString *error = nullptr);
// The query candidatesAround runs and its values, for whoever measures it.
QString candidatesAroundSql();
QVariantList candidatesAroundValues(int homeTown, int maxKm);

// One fictitious partner.
struct GeneratedPartner {
    QString prefix;     // "" or with its trailing blank
    QString surname;
    QString givenName;  // possibly in the married-woman form
    QString street;
    int houseNumber = 0;
    int town = 0;
    int km = 0;

    QString name() const;     // stored in partner.nev
    QString address() const;  // stored in partner.cim
    // The destination it becomes for a car: priority 1, the distance in both columns.
    Destination toDestination(const QString &plate) const;
    // The line the generator page shows for the last partner.
    QString displayText() const;
};

struct PartnerGenerationProgress {
    int generated = 0;  // partners written in this run so far
    GeneratedPartner last;
    int planned = 0;    // partners the run means to write
};

struct [[nodiscard]] PartnerGenerationResult {
    int generated = 0;
    bool failed = false;  // an insert failed: the run stopped there, earlier partners stay
    bool cancelled = false;  // the long job was stopped: earlier partners stay
    QString error;
};

// Draws partners and writes them to a car's destinations. One random engine per generator,
// seeded once (from std::random_device unless a seed is given).
class PartnerGenerator {
public:
    explicit PartnerGenerator(NameTables tables, std::optional<unsigned> seed = std::nullopt);

    const NameTables &tables() const { return m_tables; }

    // One partner in one of `candidates` (which must not be empty).
    GeneratedPartner draw(const QList<CandidateTown> &candidates);

    // Adds about `total` partners with priority 1 to `plate` around `homeTown`, within `maxKm`
    // (0: any distance). `progress` is called after every partner written. The run is one
    // transaction; when an insert is refused, the partners written before it are kept.
    using ProgressFn = std::function<void(const PartnerGenerationProgress &)>;
    PartnerGenerationResult run(const QString &plate, int homeTown, int maxKm, const ProgressFn &progress = {},
                                int total = 500);
    // The same under a long job: reports carry the partners written, the partners planned and
    // the last partner's line; the job's cancel stops the run.
    PartnerGenerationResult run(const QString &plate, int homeTown, int maxKm, LongJob &job, int total = 500);

private:
    int uniform(int lo, int hi);  // inclusive
    PartnerGenerationResult runWith(const QString &plate, int homeTown, int maxKm, int total,
                                    const std::function<bool(const PartnerGenerationProgress &)> &step);

    NameTables m_tables;
    std::mt19937 m_engine;
};

// The message shown when a generation run had to stop, the database's `reason` after it.
QString partnerGenerationFailedMessage(const QString &reason);

} // namespace zirp
