#!/usr/bin/env python3
"""Recomputes the three mileage reports from a business's record files.

    recompute_mileage.py DATA_FOLDER FROM_DATE TO_DATE

Reads the record files (name=value pairs joined by '&', percent-escaped) of Vehicles and Mileage
and prints, for the trips lying wholly inside [FROM_DATE, TO_DATE]:
    summary VEHICLE DISTANCE                      one line per vehicle, by name
    detailed VEHICLE START END DISTANCE           one line per trip of an existing vehicle
    customer CUSTOMER|JOB DISTANCE                one line per customer and job code pair
    total DISTANCE                                the customer report's billable total
Vehicle names of the generated books hold no blank.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'reports'))
from recompute_reports import read_table  # noqa: E402  the record file reader of the report tests


def main():
    folder, start, end = sys.argv[1:4]
    vehicles = read_table(folder, 'Vehicles')
    trips = [t for t in read_table(folder, 'Mileage').values()
             if t.get('StartDate', '') >= start and t.get('EndDate', '9999') <= end and t.get('StartDate')]
    for name in sorted(vehicles, key=lambda n: n.encode()):
        total = sum(int(t.get('OdometerTotal', '0')) for t in trips if t.get('Vehicle') == name)
        print('summary', name, total)
    nodes = sorted(((t['Vehicle'].encode(), t['StartDate'], int(t.get('OdometerTotal', '0')), t['EndDate'])
                    for t in trips if t.get('Vehicle') in vehicles))
    for vehicle, first, distance, last in nodes:
        print('detailed', vehicle.decode(), first, last, distance)
    pairs = {}
    for t in trips:
        pair = (t.get('Customer', ''), t.get('JobCode', ''))
        if pair == ('', ''):
            continue
        pairs[pair] = pairs.get(pair, 0) + int(t.get('OdometerTotal', '0'))
    for (customer, job) in sorted(pairs, key=lambda p: (p[0].encode(), p[1].encode())):
        print('customer', customer + '|' + job, pairs[(customer, job)])
    print('total', sum(pairs.values()))


if __name__ == '__main__':
    main()
