#include "MusicLibrary/DataLibrary/YOX.Core.h"

IMPLEMENT_CLASS(TYOXDataTableRow)
IMPLEMENT_CLASS(TYOXDataTable)
IMPLEMENT_CLASS(TYOXDataQuery)
IMPLEMENT_CLASS(TYOXDataProvider)

namespace {
struct TYOXFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TYOXOwned = std::unique_ptr<T, TYOXFreeObject>;
} // namespace

// --- Rows and tables -------------------------------------------------------

void TYOXDataTableRow::Assign(const TYOXDataTableRow* source)
{
    if (source->Cells.size() != Cells.size())
        throw EArgumentException(ClassName());
    Cells = source->Cells;
}

TYOXDataTable::TYOXDataTable(TYOXDataProvider* provider)
    : FFields(provider ? size_t(provider->FieldCount()) : 0, nullptr)
{
}

void TYOXDataTable::ClearData()
{
    Message.clear();
    PageOffset = 0;
    PageSize = 0;
    FRows.Clear();
}

void TYOXDataTable::MoveRowsFrom(TYOXDataTable* source)
{
    FRows.SetCapacity(FRows.Count() + source->FRows.Count());
    source->FRows.SetOwnsObjects(false);
    for (TYOXDataTableRow* row : source->FRows)
        FRows.Add(row);
    source->FRows.Clear();
    source->FRows.SetOwnsObjects(true);
}

UnicodeString TYOXDataTable::GetDisplayValue(const TYOXDataTableRow* row, TYOXField* field) const
{
    return field ? field->GetDisplayValue(row->Cells[size_t(field->Index())]) : UnicodeString();
}

UnicodeString TYOXDataTable::GetDisplayValue(const TYOXDataTableRow* row, Integer fieldIndex) const
{
    return GetDisplayValue(row, Fields(fieldIndex));
}

bool TYOXDataTable::HasDataForField(TYOXField* field) const
{
    return field && field->Index() >= 0 && field->Index() < FieldCount() && FFields[size_t(field->Index())] == field;
}

void TYOXDataTable::SetFields(const TYOXFields* fields)
{
    if (fields->Count() > FieldCount())
        throw EArgumentException(ClassName());
    std::fill(FFields.begin(), FFields.end(), nullptr);
    for (TYOXField* field : *fields)
        if (field->Index() >= 0 && field->Index() < FieldCount())
            FFields[size_t(field->Index())] = field;
}

// --- TYOXDataProvider ------------------------------------------------------

TYOXDataProvider::TYOXDataProvider() = default;

TYOXDataProvider::~TYOXDataProvider() = default;

void TYOXDataProvider::AfterConstruction()
{
    inherited::AfterConstruction();
    FFields = CreateFields();
    PopulateFields();
}

std::unique_ptr<TYOXFields> TYOXDataProvider::CreateFields() { return std::make_unique<TYOXFields>(true); }

void TYOXDataProvider::AddField(TYOXField* field)
{
    field->FIndex = FFields->Count();
    FFields->Add(field);
}

void TYOXDataProvider::AddInternalField(TYOXField* field)
{
    field->FAttributes.Include(dfaInternal);
    AddField(field);
}

TYOXDataQuery* TYOXDataProvider::CreateQuery(TYOXFilter* filter, const TYOXFields* fields)
{
    auto* query = New<TYOXDataQuery>();
    if (filter)
        query->CustomFilter.Assign(filter);
    query->UsedFields.Assign(fields);
    return query;
}

void TYOXDataProvider::Populate(const TYOXReceiveRowProc& receive, TYOXFilter* filter, UnicodeString& message,
                                Cardinal& rowsRead, Cardinal& pageSize, const TYOXCancelCallback& cancel,
                                const TYOXFields* fields, bool includeRequiredFields)
{
    message.clear();
    pageSize = 0;
    try {
        // The caller's filter may be edited on the main thread meanwhile: only
        // the query's own copy is packed and tested.
        const TYOXFields* shown = fields ? fields : FFields.get();
        TYOXOwned<TYOXDataQuery> query(CreateQuery(filter, shown));
        TYOXFilter& custom = query->CustomFilter;
        bool testRows = !custom.IsEmpty();
        if (testRows) {
            custom.Pack();
            custom.EnumUsedFields(&query->UsedFields);
        }
        if (includeRequiredFields)
            for (TYOXField* field : *FFields)
                if (field->Attributes().Contains(dfaRequired))
                    query->UsedFields.Add(field);
        query->UsedFields.RemoveDuplicates();

        TYOXDataSelection* created = nullptr;
        if (!CreateSelection(query.get(), created))
            return;
        TYOXOwned<TYOXDataSelection> selection(created);
        message = selection->MessageText;
        if (selection->HasData()) {
            ReadRows(receive, query.get(), selection.get(), testRows, custom.Limit(), shown, rowsRead, cancel);
            pageSize = selection->HasNextPage() ? 100 : 0;
        }
    } catch (const std::exception&) {
        // A failed fetch just ends; what arrived stays with the receiver.
    }
}

void TYOXDataProvider::ReadRows(const TYOXReceiveRowProc& receive, TYOXDataQuery* query,
                                TYOXDataSelection* selection, bool testRows, Cardinal limit,
                                const TYOXFields* fields, Cardinal& rowsRead, const TYOXCancelCallback& cancel)
{
    Cardinal remaining = limit != 0 ? limit : 2147483647;
    // A row is tested step by step (the letter, then each condition), each
    // step's cells fetched just before the step reads them: a row the first
    // condition rejects costs only that condition's cells. A comparison of one
    // number field's cell with numbers reads the number without a Variant,
    // tests it and makes the cell of that number: the cell is read once, so
    // even a source whose reads differ hands on a cell its condition accepts.
    // A shown row gets the cells of the steps not reached and then the others.
    struct TColumn {
        TYOXField* Field;
        Integer Column;        // in the selection
        size_t Cell;           // in the row
        TYOXNumberCell Reader; // the field's, asked once
    };
    struct TStep {
        size_t End;               // of its columns
        TYOXFieldFilter* Numbers; // the condition, when it tests its one column as a number
    };
    TYOXFilter& filter = query->CustomFilter;
    std::vector<TColumn> columns; // the steps' in step order, then the others
    std::vector<TStep> steps;
    TYOXFields stepFields;
    if (testRows)
        for (Integer step = 0; step < filter.StepCount(); ++step) {
            TYOXFields read;
            filter.EnumStepFields(step, &read);
            const size_t begin = columns.size();
            for (TYOXField* field : read)
                if (stepFields.IndexOf(field) < 0) {
                    stepFields.Add(field);
                    columns.push_back(
                        {field, query->UsedFields.IndexOf(field), size_t(field->Index()), field->NumberReader()});
                }
            auto* condition = step > 0 ? dynamic_cast<TYOXFieldFilter*>(filter.Filters(step - 1)) : nullptr;
            bool numbers = condition && condition->HasNumberTest() && columns.size() == begin + 1 &&
                           columns[begin].Field == condition->Field() &&
                           !condition->Field()->Attributes().Contains(dfaMultiValues);
            steps.push_back({columns.size(), numbers ? condition : nullptr});
        }
    for (Integer i = 0; i < query->UsedFields.Count(); ++i) {
        TYOXField* field = query->UsedFields[i];
        if (stepFields.IndexOf(field) < 0)
            columns.push_back({field, i, size_t(field->Index()), field->NumberReader()});
    }
    TYOXOwned<TYOXDataTableRow> row;
    Variant* cells = nullptr; // the row's
    size_t fetched = 0;       // the columns whose cells this row holds
    auto fetchUpTo = [&](size_t end) {
        for (; fetched < end; ++fetched) {
            const TColumn& c = columns[fetched];
            c.Field->FetchValue(selection, c.Column, cells[c.Cell]);
        }
    };
    // A step's one cell read as a number, and what kind of cell it is.
    struct TNumber {
        TYOXNumberCell Kind;
        Double Value;
    };
    // Through the field's reader when it has one: one call into the source.
    auto readNumber = [&](const TColumn& c) __attribute__((always_inline)) {
        TNumber n;
        n.Kind = c.Reader != TYOXNumberCell::ncNone ? selection->ReadNumber(c.Reader, c.Column, n.Value)
                                                    : c.Field->FetchNumber(selection, c.Column, n.Value);
        return n;
    };
    // Under AND the leading conditions that each test one number are run
    // first, as a plan made once: each number is read and tested in turn and
    // a row ends at the first that fails (most rows of a selective filter end
    // at the first); the cells are made of the numbers only once all passed.
    struct TPlanned {
        TColumn Column;
        const TYOXFieldFilter* Test;
    };
    std::vector<TPlanned> plan;
    if (testRows && filter.Operation == fgoAND)
        for (size_t i = 1; i < steps.size() && steps[i].Numbers && steps[i].End == steps[i - 1].End + 1; ++i)
            plan.push_back({columns[steps[i].End - 1], steps[i].Numbers});
    std::vector<TNumber> planNumbers(plan.size());
    bool planRead = false; // every number of the plan read as one (none answered ncNone)
    auto planPasses = [&] {
        planRead = true;
        TNumber* n = planNumbers.data();
        for (const TPlanned& p : plan) {
            *n = readNumber(p.Column);
            if (n->Kind == TYOXNumberCell::ncNone)
                planRead = false; // its step tests the cell
            else if (!p.Test->NumberTest(n->Value))
                return false;
            ++n;
        }
        return true;
    };
    auto makeCell = [](Variant& cell, const TNumber& n) {
        if (n.Kind == TYOXNumberCell::ncInteger)
            cell = Integer(n.Value);
        else
            cell = n.Value;
    };
    // A step's condition on its cells fetched as Variants, as StepCanShow asks it.
    auto testCells = [&](Integer i) {
        const TStep& step = steps[size_t(i)];
        fetchUpTo(step.End);
        return step.Numbers ? step.Numbers->CanShow(row.get()) : filter.StepCanShow(i, row.get());
    };
    // Inline in the steps' loop: most steps are a number's read and test.
    const bool letter = testRows && filter.AlphabeticIndex().Active();
    auto testStep = [&](Integer i) __attribute__((always_inline)) {
        if (i == 0 && !letter)
            return true; // reads no cell
        const TStep& step = steps[size_t(i)];
        if (step.Numbers && fetched + 1 == step.End) {
            const bool planned = size_t(i) <= plan.size(); // its number read and passed
            const TNumber n = planned ? planNumbers[size_t(i) - 1] : readNumber(columns[fetched]);
            if (n.Kind != TYOXNumberCell::ncNone) {
                if (!planned && !step.Numbers->NumberTest(n.Value))
                    return false;
                makeCell(cells[columns[fetched++].Cell], n);
                return true;
            }
        }
        return testCells(i);
    };
    // The plan covers the whole filter: a row it passes is shown.
    const bool planOnly = testRows && !letter && plan.size() + 1 == steps.size();
    const bool searching = testRows && filter.HasSearchString();
    const bool cancellable = bool(cancel);
    do {
        if (planPasses()) {
            if (!row) {
                row.reset(New<TYOXDataTableRow>(FieldCount()));
                cells = row->Cells.data();
            }
            fetched = 0;
            bool show = true;
            if (planOnly && planRead) {
                for (size_t i = 0; i < plan.size(); ++i)
                    makeCell(cells[plan[i].Column.Cell], planNumbers[i]);
                fetched = plan.size();
            } else
                show = !testRows || filter.CanShowBySteps(testStep);
            if (show) {
                fetchUpTo(columns.size());
                show = !searching || filter.CanShowBySearchString(fields, row.get());
            }
            if (show) {
                TYOXDataTableRow* handed = row.get();
                receive(handed);
                if (!handed)
                    (void)row.release();
                --remaining;
            }
        }
        ++rowsRead;
        if (cancellable && cancel())
            break;
    } while (remaining > 0 && selection->NextRow());
}

void TYOXDataProvider::PopulateData(const TYOXReceiveRowProc& receive, TYOXFilter* filter, const TYOXFields* fields,
                                    const TYOXCancelCallback& cancel)
{
    UnicodeString message;
    Cardinal rowsRead = 0, pageSize = 0;
    Populate(receive, filter, message, rowsRead, pageSize, cancel, fields, true);
}

void TYOXDataProvider::PopulateData(TYOXDataTable* table, TYOXFilter* filter, const TYOXFields* fields,
                                    const TYOXCancelCallback& cancel)
{
    table->SetFields(fields ? fields : FFields.get());
    table->Message.clear();
    auto receive = [table](TYOXDataTableRow*& row) {
        table->AddRow(row);
        row = nullptr;
    };
    Populate(receive, filter, table->Message, table->PageOffset, table->PageSize, cancel, fields, true);
}

void TYOXDataProvider::PopulateFieldValues(TYOXField* field, TYOXFilter* filter, const TYOXEnumValuesProc& proc,
                                           const TYOXCancelCallback& cancel)
{
    TYOXFields fields;
    fields.Add(field);
    UnicodeString message;
    Cardinal rowsRead = 0, pageSize = 0;
    auto receive = [&](TYOXDataTableRow*& row) { MultiValueEnum(row->Cells[size_t(field->Index())], proc); };
    Populate(receive, filter, message, rowsRead, pageSize, cancel, &fields, false);
}

void TYOXDataProvider::PopulateFieldValues(TYOXField* field, TYOXFilter* filter, TYOXValues* values)
{
    PopulateFieldValues(field, filter, [values](const Variant& v) { values->Add(v); }, {});
}

void TYOXDataProvider::PopulateFieldValues(TYOXField* field, TYOXValues* values)
{
    TYOXFilter filter(this);
    PopulateFieldValues(field, &filter, values);
}
